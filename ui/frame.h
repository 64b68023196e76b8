// The interface frame and the passes drawn after it: what the renderer's 2D pass calls, in
// its order, once the 3D passes are done.
#pragma once
#include <cstdint>

// Draws the interface of the current state (the one entry of the interface). The caller has
// reset ui_hover and ui_hint_text before it.
void ui_frame();
// The modal dialog of a lost connection or of waiting for the server holds the screen: it is
// drawn over everything and only its button hears the click.
int32_t ui_failure_dialog_shown();
// The interface of the frame and, over it, the joint events panel while it is open.
void ui_frame_and_event_panel();
// The item card registered this frame, drawn after the interface and the hint.
void ui_draw_item_tooltips();
// Called last: may raise ui_hover from what lies under the mouse.
void ui_hover_cursor_kind();
