/*
 * Makes the picker's C++ classes available to QML under one module name; it must run before QML
 * that imports the module is loaded.
 */
#include "view/colorpicker/ColorPickerTypes.h"

#include <QQmlEngine>

#include "view/colorpicker/ColorHistoryModel.h"
#include "view/colorpicker/ColorPickerBackend.h"
#include "view/colorpicker/ColorWheel.h"
#include "view/colorpicker/TextFieldDoubleValidator.h"

void registerColorPickerTypes()
{
    constexpr const char* kUri = "ColorPicker";
    qmlRegisterType<ColorPickerBackend>(kUri, 1, 0, "ColorPickerBackend");
    qmlRegisterType<ColorWheel>(kUri, 1, 0, "ColorWheel");
    qmlRegisterType<TextFieldDoubleValidator>(kUri, 1, 0, "TextFieldDoubleValidator");
    qmlRegisterSingletonType<ColorHistoryModel>(kUri, 1, 0, "ColorHistoryModel", [](QQmlEngine*, QJSEngine*) {
        ColorHistoryModel* history = ColorHistoryModel::instance();
        // An engine would otherwise own the object its callback returns and delete it on shutdown,
        // but this one is a function-local static shared between engines.
        QJSEngine::setObjectOwnership(history, QJSEngine::CppOwnership);
        return history;
    });
}
