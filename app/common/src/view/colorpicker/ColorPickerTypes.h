#pragma once

// Registers the native types of the "ColorPicker" 1.0 module: the backend,
// the wheel and the validator as creatable types, the history as a
// singleton that every engine shares.
void registerColorPickerTypes();
