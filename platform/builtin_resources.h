#pragma once
// Resources compiled into the program: the dialog templates of res/dialogs/
// and the pictures drawn by res/pictures/. They are generated into a source
// file at build time, so every program that links the platform layer (the
// setup program, its tests, the screenshot tool) carries the same set.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

struct BuiltinResource {
  std::uint32_t type = 0;  // platform::restype numbers (Dialog, Bitmap, Icon)
  std::uint32_t name = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// Every built-in resource of that type and name, in build order; an icon has
// one entry per image size. Empty when there is none.
std::vector<BuiltinResource> FindBuiltinResources(std::uint32_t type, std::uint32_t name);

}  // namespace platform
