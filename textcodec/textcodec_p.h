#pragma once

// Shared by the per-version halves of the seam.
namespace TextCodec {

// The MIB number of UTF-8.
constexpr int kMibUtf8 = 106;

// Whether the codec of this MIB number turns every byte into one character on its own.
bool isByteWiseMib(int mib);

} // namespace TextCodec
