// The recovery code dialog: the server sends a new 12-character recovery code once (at
// registration or on request); the client shows it in a modal dialog over the WORLD screen,
// offers to copy it to the clipboard, and wipes it when the player continues. The code is kept
// nowhere else.
#pragma once
#include <cstdint>

enum {
  ACCT_NEW_CODE_UNITS = 13,       // the 12 characters and the zero
  ACCT_CODE_TEXT_UNITS = 15,      // XXXX-XXXX-XXXX and the zero
  MSG_NEW_RECOVERY_CODE = 87,
  MSG_NEW_RECOVERY_CODE_BYTES = 15,
};

extern char16_t acct_new_code[ACCT_NEW_CODE_UNITS];
extern int32_t acct_code_dialog;  // the dialog is open
// The dialog as a window of the interface: it takes every key while it shows; the code comes once,
// so it waits for the world screen to draw it, and only its button closes it.
struct UiWindow;
extern UiWindow acct_code_window;

// Message 87 (exactly 15 bytes: 12 ASCII characters): keeps the code and opens the dialog.
// A message of another length, or with a character that is not printable ASCII, is dropped.
int32_t acct_on_new_code(const uint8_t* m, int32_t len);
// Draws and runs the dialog for the frame (the WORLD screen calls it while the dialog is open,
// and draws nothing else then). scale is ui_scale, width the screen's width in units.
void acct_new_code_dialog(float scale, float width);
// The code in groups of four ("ABCD-EFGH-IJKL"), terminated; returns the end.
char16_t* acct_code_text(char16_t* out);
// Puts that text on the clipboard (nothing happens when there is no clipboard).
void acct_copy_code();
// Closes the dialog: the code is overwritten, and the clipboard emptied when it still holds it.
void acct_code_dialog_close();
