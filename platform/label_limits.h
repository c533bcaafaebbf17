#pragma once
// The most labels the word processor's label set-up lays out: across a row and down a sheet.
// The catalogue compiler refuses products beyond them, which the build could not make.

namespace platform {

constexpr int kMaxLabelsAcross = 31;
constexpr int kMaxLabelsDown = 1000;

}  // namespace platform
