// The WORLD frame as the driver draws it: the busiest place of the offline world (busiest_world.h)
// drawn whole at 1280 x 720 by the OpenGL driver of a private Xvfb (the software renderer where
// there is no GPU), from the camera, the scene builder and every pass to the buffer swap, once at
// the low graphics setting and once at the high one.
//   WorldFrameGL/0: low graphics; WorldFrameGL/1: high graphics.
// The frames are drawn in a child process of their own, so that the real entry points and the
// window never meet the other benchmarks' empty OpenGL; the time of each frame (to glFinish and
// the swap) is the child's, reported back as the iteration's manual time, with the processor
// time of a frame (all the driver's threads) as the counter cpu_ms. Without a DISPLAY, or
// when no context can be made, the benchmark is skipped with the reason. The driver's threads
// are those of LP_NUM_THREADS as set by the caller (e.g. LP_NUM_THREADS=2 taskset -c 0,1).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/app_main.h"
#include "app/settings.h"
#include "busiest_world.h"
#include "platform/plat.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "world/sky.h"

namespace {

// What the child sends back for each frame: its time and the processor time of the child and
// the driver's threads in nanoseconds, and the stream's size; a negative time carries a failure,
// whose text follows in `why`.
struct FrameReport {
  int64_t ns, cpu_ns;
  int32_t instances;
  char why[108];
};

int64_t process_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

bool write_all(int fd, const void* p, size_t n) {
  const char* c = (const char*)p;
  while (n > 0) {
    ssize_t w = write(fd, c, n);
    if (w <= 0) return false;
    c += w, n -= (size_t)w;
  }
  return true;
}

bool read_all(int fd, void* p, size_t n) {
  char* c = (char*)p;
  while (n > 0) {
    ssize_t r = read(fd, c, n);
    if (r <= 0) return false;
    c += r, n -= (size_t)r;
  }
  return true;
}

void report_failure(int fd, const std::string& why) {
  FrameReport r{};
  r.ns = -1;
  std::snprintf(r.why, sizeof r.why, "%s", why.c_str());
  write_all(fd, &r, sizeof r);
}

// The child: the window on its own Xvfb, the renderer, the busiest place in clear weather; then
// one frame for each byte read (0 or the pipe's end ends it). The Xvfb ends with the display.
void draw_frames(int in, int out, int32_t high) {
  XDisplay display(true, "1280x720x24");
  if (!display.usable()) {
    report_failure(out, "no DISPLAY: no OpenGL context can be made");
    return;
  }
  std::string failed = test_open_gl_window(display, "world frame");
  if (failed.empty() && gfx_unpack_shaders() != 1) failed = "shader text";
  if (failed.empty()) {
    gfx_init();
    if (gfx_error_text) failed = gfx_error_text;
  }
  if (!failed.empty()) {
    report_failure(out, failed);
    return;
  }
  BenchWorldPlace place = bench_busiest_world_place();
  int32_t w = screen_w, h = screen_h;
  bench_world_view();
  screen_w = w, screen_h = h;
  cfg_graphics_high = high;
  if (high) gfx_temporal_targets();
  bench_world_at(place.x, place.y);
  world_weather_weights[0] = 1.0f;
  for (int32_t i = 1; i < 4; i++) world_weather_weights[i] = 0.0f;
  world_sky_update(0.0f);
  // The driver compiles its variants on the first frames.
  for (int32_t f = 0; f < 3; f++) {
    gfx_frame();
    plat_gl_swap();
  }
  gfx_gl11.Finish();
  char go = 0;
  while (read_all(in, &go, 1) && go) {
    auto begin = std::chrono::steady_clock::now();
    int64_t cpu_begin = process_cpu_ns();
    game_time += 0.05f;
    gfx_frame();
    gfx_gl11.Finish();
    plat_gl_swap();
    FrameReport r{};
    r.ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - begin).count();
    r.cpu_ns = process_cpu_ns() - cpu_begin;
    r.instances = mdl_instance_count;
    if (!write_all(out, &r, sizeof r)) break;
  }
}

void BM_WorldFrameGL(benchmark::State& state) {
  // A child that ended early must not end this process with its pipe.
  signal(SIGPIPE, SIG_IGN);
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(to_child[1]);
    close(from_child[0]);
    draw_frames(to_child[0], from_child[1], (int32_t)state.range(0));
    _exit(0);
  }
  close(to_child[0]);
  close(from_child[1]);
  FrameReport r{};
  int32_t instances = 0;
  double cpu_ms = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    char go = 1;
    if (pid < 0 || !write_all(to_child[1], &go, 1) || !read_all(from_child[0], &r, sizeof r)) {
      state.SkipWithError("the drawing process ended");
      break;
    }
    if (r.ns < 0) {
      state.SkipWithError(r.why);
      break;
    }
    state.SetIterationTime((double)r.ns * 1e-9);
    instances = r.instances;
    cpu_ms += (double)r.cpu_ns * 1e-6;
    frames++;
  }
  char stop = 0;
  write_all(to_child[1], &stop, 1);
  close(to_child[1]);
  close(from_child[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  state.counters["instances"] = (double)instances;
  // The processor time of a frame, all the driver's threads together: on a busy machine the
  // figure to compare, as the wall time then depends on what else runs.
  state.counters["cpu_ms"] = frames > 0 ? cpu_ms / (double)frames : 0.0;
}

}  // namespace

BENCHMARK(BM_WorldFrameGL)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(5.0);
