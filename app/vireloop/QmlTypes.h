#pragma once

// Registers the native types under the QML module "Korvan" 1.0. Once, before
// the first window exists.
void registerQmlTypes();
