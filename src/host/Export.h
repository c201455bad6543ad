#pragma once

// Marks a function of the module's C interface: the only symbols libr08.so exports.
#define R08_EXPORT extern "C" __attribute__((visibility("default")))
