#pragma once
// Where label i of a row or a column starts: the first one's start and i pitches on. The
// wizard's label grid and the word processor's label set-up both lay their labels out by it.

namespace platform {

template <class T>
constexpr T LabelStart(T first, T pitch, int i) {
    return first + pitch * static_cast<T>(i);
}

}  // namespace platform
