/*
 * Tests how a list model, an element model and a map model follow the ConfigRoot they are bound
 * to. init() fills the presenter's default and device configurations with different layer names,
 * so a value read through a model tells which root it came from. The tests bind all three models,
 * switch or destroy the root, and check the values, the rootChanged signals and the row
 * bookkeeping.
 */
#include "presenter/config/ConfigListModel.h"
#include "presenter/config/ConfigMapModel.h"
#include "presenter/config/ConfigModel.h"
#include "presenter/config/ConfigRoot.h"
#include "presenter/config/ConfigurationPresenter.h"

#include "../config/ConfigTestSupport.h"
#include "TestEnvironment.h"
#include "cfgtest.pb.h"
#include "constants.pb.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using cfgtestsupport::fromText;
using Cmd = ConfigurationCommand::Cmd;

namespace {
// Text format accepts single quotes, which spares escaping. The names share nothing between the
// two roots: f0 and f1 here, d0 on the device.
const QString kFunction = QStringLiteral("screens { layers { name: 'f0' } layers { name: 'f1' } }");
const QString kDevice = QStringLiteral("screens { layers { name: 'd0' } }");
} // namespace

// Moving the three models between roots, and losing a root, through the one
// binding they share.
class TestConfigRootBinding : public QObject
{
    Q_OBJECT

    std::unique_ptr<ConfigurationPresenter> m_presenter;
    // Declared after the presenter and so destroyed before it, the same order cleanup() uses.
    std::unique_ptr<ConfigListModel> m_list;
    std::unique_ptr<ConfigModel> m_element;
    std::unique_ptr<ConfigMapModel> m_map;

    void bindAll(ConfigRoot* root)
    {
        m_list->set_root(root);
        m_element->set_root(root);
        m_map->set_root(root);
    }

    // The three classes are handled through QObject pointers, which is why the spies below use the
    // string form SIGNAL(...), looked up by name at run time.
    QList<QObject*> models() const { return {m_list.get(), m_element.get(), m_map.get()}; }

private slots:
    // Gives the models their paths but no root, so each test decides when binding happens. The map
    // model looks for the layer whose name is f0, which at this point exists only in the default
    // configuration.
    void init()
    {
        m_presenter = std::make_unique<ConfigurationPresenter>(nullptr, QStringLiteral("api"),
                                                               api::EnumReflectionAnchor_descriptor());
        m_presenter->setBinaryConfiguration(fromText<cfgtest::DeviceConfig>(kFunction));
        m_presenter->setBinaryDeviceConfiguration(fromText<cfgtest::DeviceConfig>(kDevice));
        m_list = std::make_unique<ConfigListModel>();
        m_list->set_path(QStringLiteral("screens.layers"));
        m_element = std::make_unique<ConfigModel>();
        m_element->set_path(QStringLiteral("screens.layers[0]"));
        m_map = std::make_unique<ConfigMapModel>();
        m_map->set_path(QStringLiteral("screens.layers"));
        m_map->set_keyField(QStringLiteral("name"));
        m_map->set_key(QStringLiteral("f0"));
    }

    // The models go first, so they are unbound from roots that still exist; destroying roots under
    // bound models is left to destroyedRoot().
    void cleanup()
    {
        m_list.reset();
        m_element.reset();
        m_map.reset();
        m_presenter.reset();
    }

    // Only the new root reaches a model once it moved; setting the same root
    // again announces nothing.
    void switchingRoots()
    {
        // Checks the list model's row signals and indexes on each change from here on and reports
        // a mismatch as a test failure.
        QAbstractItemModelTester tester(m_list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        bindAll(m_presenter->root());
        QCOMPARE(m_list->length(), 2);
        QVERIFY(m_map->valid());

        QList<std::shared_ptr<QSignalSpy>> spies;
        for (QObject* model : models())
            spies.append(std::make_shared<QSignalSpy>(model, SIGNAL(rootChanged(ConfigRoot*))));
        // The spies were made after the first binding, so a count of zero speaks only about
        // setting the same root again.
        bindAll(m_presenter->root());
        for (const auto& spy : spies)
            QCOMPARE(spy->count(), 0);

        bindAll(m_presenter->deviceRoot());
        // The counts run on from the zero checked above, so 1 means exactly one signal per model
        // for the switch.
        for (const auto& spy : spies) {
            QCOMPARE(spy->count(), 1);
            QCOMPARE(spy->first().first().value<ConfigRoot*>(), m_presenter->deviceRoot());
        }
        // Paths and key were not set again: the same screens.layers path now finds one layer, d0,
        // instead of two.
        QCOMPARE(m_list->length(), 1);
        QCOMPARE(m_element->data()->value("name"), QVariant(QStringLiteral("d0")));
        QVERIFY(m_map->missingKey()); // no "f0" on the device

        // The old root's changes no longer arrive.
        m_presenter->modify(Cmd::Append, QStringLiteral("screens.layers"), QVariantMap{{"name", "f2"}});
        // Without a fourth argument the change goes to the default configuration. That root now
        // holds x, f1 and f2, while the models still show d0 alone.
        m_presenter->modify(Cmd::Edit, QStringLiteral("screens.layers[0].name"), QStringLiteral("x"));
        QCOMPARE(m_list->length(), 1);
        QCOMPARE(m_element->data()->value("name"), QVariant(QStringLiteral("d0")));

        // The new root's do, rows included.
        m_presenter->modify(Cmd::Append, QStringLiteral("screens.layers"), QVariantMap{{"name", "f0"}},
                            ConfigurationPresenter::Device);
        // The device now has d0 and f0. The map model finds its old key without being told, at
        // index 1, the row just appended.
        QCOMPARE(m_list->length(), 2);
        QCOMPARE(m_list->data(m_list->index(1), ConfigListModel::ModelDataRole + 1), QVariant(QStringLiteral("f0")));
        QVERIFY(!m_map->missingKey());
        QCOMPARE(m_map->dataPath(), QStringLiteral("screens.layers[1]"));
    }

    // A root destroyed under bound models leaves them unbound and empty,
    // without a rootChanged and without reading freed memory.
    void destroyedRoot()
    {
        // A root of the test's own, because the presenter's roots cannot be deleted from here. The
        // raw pointer is deliberate: the delete below is the event under test.
        auto* root = new ConfigRoot(ConfigurationPresenter::Device, QStringLiteral("api"),
                                    api::EnumReflectionAnchor_descriptor(), nullptr);
        root->setMessage(fromText<cfgtest::DeviceConfig>(kFunction));
        QAbstractItemModelTester tester(m_list.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        bindAll(root);
        QCOMPARE(m_list->rowCount(), 2);
        QVERIFY(m_element->valid());
        QVERIFY(m_map->valid());

        QList<std::shared_ptr<QSignalSpy>> spies;
        for (QObject* model : models())
            spies.append(std::make_shared<QSignalSpy>(model, SIGNAL(rootChanged(ConfigRoot*))));
        // The models are still bound at this point. Each must drop its root pointer and report
        // itself empty, while the model tester watches the list lose its two rows.
        delete root;
        for (const auto& spy : spies)
            QCOMPARE(spy->count(), 0);
        QCOMPARE(m_list->root(), nullptr);
        QCOMPARE(m_element->root(), nullptr);
        QCOMPARE(m_map->root(), nullptr);
        QVERIFY(!m_list->valid());
        QCOMPARE(m_list->rowCount(), 0);
        QCOMPARE(m_list->length(), 0);
        QVERIFY(!m_element->valid());
        QVERIFY(!m_map->valid());
        QCOMPARE(m_map->length(), 0);

        // Still usable: bound anew, they follow the new root.
        bindAll(m_presenter->root());
        // The paths and the key outlived the lost root, so binding alone is enough to find f0 and
        // f1 again.
        QCOMPARE(m_list->length(), 2);
        QVERIFY(m_element->valid());
        QVERIFY(m_map->valid());
    }
};

VIRELOOP_TEST_MAIN(TestConfigRootBinding)
#include "tst_configrootbinding.moc"
