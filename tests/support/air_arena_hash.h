// A fingerprint of the whole built air combat arena (grids, spawn points, clouds, the cave network,
// the navigation grid, both meshes and the pickups), bit for bit: two builds that differ in any
// float give different numbers. The arena tests pin these numbers; a standalone build of the
// arena sources prints them, so that other compilers and optimisation levels can be compared.
#pragma once
#include <cstdint>
#include <cstring>

#include "aircombat/arena.h"
#include "aircombat/pools.h"

inline uint32_t air_arena_fingerprint() {
  struct Fnv {
    uint32_t h = 2166136261u;
    void bytes(const void* p, size_t n) {
      const uint8_t* b = (const uint8_t*)p;
      for (size_t i = 0; i < n; i++) {
        h ^= b[i];
        h *= 16777619u;
      }
    }
  } f;
  f.bytes(air_heights, sizeof air_heights);
  f.bytes(air_ceilings, sizeof air_ceilings);
  f.bytes(air_sky, sizeof air_sky);
  f.bytes(air_spawn_x, sizeof air_spawn_x);
  f.bytes(air_spawn_z, sizeof air_spawn_z);
  f.bytes(air_clouds, sizeof air_clouds);
  f.bytes(air_cave_nodes, sizeof air_cave_nodes);
  f.bytes(&air_cave_edge_count, 4);
  f.bytes(air_cave_edges, sizeof(AirCaveEdge) * (size_t)air_cave_edge_count);
  f.bytes(air_nav_free, sizeof air_nav_free);
  f.bytes(air_terrain_vertices, sizeof air_terrain_vertices);
  f.bytes(air_terrain_indices, sizeof air_terrain_indices);
  f.bytes(&air_ceiling_vertex_count, 4);
  f.bytes(&air_ceiling_index_count, 4);
  f.bytes(air_ceiling_vertices, sizeof(float) * 6 * (size_t)air_ceiling_vertex_count);
  f.bytes(air_ceiling_indices, sizeof(uint16_t) * (size_t)air_ceiling_index_count);
  f.bytes(&air_pickup_count, 4);
  f.bytes(air_pickups, sizeof(AirPickup) * (size_t)air_pickup_count);
  return f.h;
}
