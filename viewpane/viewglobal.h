#pragma once

// The kinds of data view window. The main window opens Normal views only: one for downloads and
// stored downloads alike.
namespace Global {
enum Mode {
    Normal = 1,
};
} // namespace Global
