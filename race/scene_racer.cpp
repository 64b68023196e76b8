// What the race scene reads of a racer: its place, heading and the pose the boat is drawn with.
#include "race/race.h"
#include "race/scenery.h"

// Slot k is drawn when the racer exists (local racers 0..3, remote ones 4..7 while they are heard).
// The hull's pose adds the body springs to the racer's own pitch and lean, and the throttle lifts
// the nose a little (a negative pitch raises it); the heave spring bobs the hull on the water.
int32_t race_scene_racer(int32_t slot, RaceSceneRacer* out) {
  if (!race_racer_exists(slot)) return 0;
  const Racer& r = race_racers[slot];
  out->x = r.x;
  out->z = r.z;
  out->heading = r.heading;
  out->pitch = r.pitch + r.spring_a - 0.04f * r.throttle;
  out->roll = r.lean + r.spring_c;
  out->lift = r.height + r.spring_b;
  out->progress = r.progress;
  out->steer = r.steer;
  out->throttle = r.throttle;
  out->odometer = r.odometer;
  out->speed = r.speed;
  out->hit_wait = r.hit_wait;
  out->point = r.point;
  out->kind = r.kind;
  out->colour = r.colour;
  out->driver = r.driver;
  out->held_item = r.item;
  out->boosting = r.boost_time > 0.0f ? 1 : 0;
  out->airborne = r.airborne;
  return 1;
}
