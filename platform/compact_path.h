#pragma once
// Shortening of a path to a width in pixels, in the manner of the shell's
// PathCompactPath: the path stays as it is when it fits; otherwise its middle
// gives way to "..." while the last element stays whole
// ("/opt/Quorvane/.../Lang/fr.dat"); when even "..." and the last element
// are too wide, the element itself is cut and ends with "...".

#include <functional>
#include <string>
#include <string_view>

namespace platform {

std::wstring CompactPath(std::wstring_view path, int maxWidth,
                         const std::function<int(std::wstring_view)>& measure);

}  // namespace platform
