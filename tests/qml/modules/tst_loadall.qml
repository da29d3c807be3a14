import QtQuick
import QtTest

// Every file of the modules and scenes loads and builds without errors or warnings.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        name: "LoadEveryFile"
        when: windowShown

        function test_load_data() {
            return testSetup.qmlFiles().map(f => ({ tag: f.url, file: f }))
        }

        function test_load(data) {
            testSetup.takeWarnings()
            let object = null
            if (data.file.singleton.length > 0) {
                object = Qt.createQmlObject("import QtQml\nimport " + data.file.module + "\nQtObject { property var s: "
                                            + data.file.singleton + " }", root, "singleton-user")
                verify(object.s !== null && object.s !== undefined, data.file.singleton)
            } else {
                const component = Qt.createComponent(data.file.url)
                compare(component.status, Component.Ready, component.errorString())
                object = component.createObject(root, data.file.required)
                verify(object !== null, component.errorString())
            }
            wait(0)
            object.destroy()
            wait(0)
            compare(testSetup.takeWarnings(), [])
        }
    }
}
