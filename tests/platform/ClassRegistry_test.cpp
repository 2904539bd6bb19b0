// The class registry: entries, the register / create / unregister round trip
// through the button library's entry points, late-bound member access, the
// library build's own click behaviour, and the registration the build made.
#include "platform/ClassRegistry.h"
#include "platform/PropertyBag.h"
#include "support/TestEnv.h"
#include "tests/controls/ControlsFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaClassInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The ProgID and the CLSID below name the same class, and the tests use either one as the key for
// Create.
const QString kButtonClass = QStringLiteral("vkpButton.vkMultiButton");
const QString kButtonClsid = QStringLiteral("{F96BDBC9-AA62-49B9-A137-16DEA899F581}");
const QString kButtonLibrary = QStringLiteral("libpvkButton.so");

// A function and not a constant, so the program folder is asked for at each call and not while the
// globals are being set up.
QString RegistryFile() { return QDir(TestEnv::programFolder()).filePath(QStringLiteral("classes.ini")); }

// The button library in this test's program folder, registered there.
QString InstallButtonLibrary()
{
    // The library has to be in the registry's folder before it is registered, because
    // RegisterLibrary refuses one that lies elsewhere.
    TestEnv::installProgramFile(kButtonLibrary);
    const QString lib = QDir(TestEnv::programFolder()).filePath(kButtonLibrary);
    QString error;
    // ASSERT_EQ would not compile here, since it returns without a value and this function returns
    // a string. After a failure the caller goes on with the path.
    EXPECT_EQ(ClassRegistry::RegisterLibrary(lib, RegistryFile(), &error), ClassRegistry::kOk) << error.toStdString();
    return lib;
}

void SendMouse(QWidget *w, QEvent::Type type, QPointF pos)
{
    // Qt reports the buttons still down after the event, so a release carries none in this set
    // although the left button is the one that caused it.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent delivers at once and straight to w, even when pos lies outside it. This is how a
    // release at (100, 100) still reaches the button that was pressed.
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(ClassRegistry, EntriesRoundTrip)
{
    const QString file = RegistryFile();
    ASSERT_TRUE(ClassRegistry::RegisterClass(file, {"Bexa.Label_Bexa", "{21946548-1872-4D5D-9911-7CBA142D2913}",
                                                    "libLabel_Bexa.so"}));
    ASSERT_TRUE(ClassRegistry::RegisterClass(file, {"Vestilo.autoStyle", "{C125BFEA}", "libVestilo.so"}));
    // The ProgID matches without regard to case, so this overwrites the entry above: three
    // registrations leave two entries, and the look-up finds libVestilo2.so.
    ASSERT_TRUE(ClassRegistry::RegisterClass(file, {"vestilo.AUTOSTYLE", "{C125BFEA}", "libVestilo2.so"}));  // replaces
    EXPECT_EQ(ClassRegistry::Entries(file).size(), 2);
    EXPECT_EQ(ClassRegistry::Lookup(file, "bexa.label_bexa")->library, QStringLiteral("libLabel_Bexa.so"));
    // A CLSID works as a key too, and its hexadecimal letters may be in either case.
    EXPECT_EQ(ClassRegistry::Lookup(file, "{21946548-1872-4d5d-9911-7cba142d2913}")->progId,
              QStringLiteral("Bexa.Label_Bexa"));
    EXPECT_EQ(ClassRegistry::Lookup(file, "Vestilo.autoStyle")->library, QStringLiteral("libVestilo2.so"));
    EXPECT_EQ(ClassRegistry::LibraryPath(file, *ClassRegistry::Lookup(file, "Vestilo.autoStyle")),
              QDir(TestEnv::programFolder()).filePath("libVestilo2.so"));
    // Libraries are bare file names in the registry's folder, never paths.
    QString error;
    // The refusal must also leave no entry behind, which the look-up after it checks.
    EXPECT_FALSE(ClassRegistry::RegisterClass(file, {"Evil.Class", "{1}", "../lib/libevil.so"}, &error));
    EXPECT_FALSE(ClassRegistry::Lookup(file, "Evil.Class"));
    ASSERT_TRUE(ClassRegistry::UnregisterClass(file, "BEXA.Label_Bexa"));
    EXPECT_FALSE(ClassRegistry::Lookup(file, "Bexa.Label_Bexa"));
    EXPECT_FALSE(ClassRegistry::Create("Bexa.Label_Bexa", nullptr, &error, file));
    EXPECT_TRUE(error.contains("not registered"));
}

TEST(ClassRegistry, RegisterCreateUnregisterThroughTheLibrary)
{
    const QString lib = InstallButtonLibrary();
    const auto entry = ClassRegistry::Lookup(RegistryFile(), kButtonClass);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->clsid, kButtonClsid);
    EXPECT_EQ(entry->library, kButtonLibrary);

    auto host = MakeHost();
    QString error;
    // The QPointer turns null when the object is destroyed, so it cannot dangle if something else
    // deletes the button first.
    QPointer<QObject> made = ClassRegistry::Create(kButtonClsid, host.get(), &error, RegistryFile());
    ASSERT_TRUE(made) << error.toStdString();
    auto *button = qobject_cast<QWidget *>(made.data());
    ASSERT_TRUE(button);
    const QMetaObject *mo = made->metaObject();
    // The test knows the button only as a QObject, so it reads the class's identity from the
    // meta-object.
    EXPECT_STREQ(mo->classInfo(mo->indexOfClassInfo("ProgID")).value(), "vkpButton.vkMultiButton");
    // The library may not be unloaded while an object made from it is alive, as that object's code
    // lives in the library. After the delete below the same call answers kOk.
    EXPECT_EQ(ClassRegistry::CanUnloadNow(lib), ClassRegistry::kFalse);

    // The hosts load design values and set Caption and Enabled by dispatch identifier.
    const PropertyBag design{{"BTYPE", 3}};
    // The call goes by name at run time, and invokeMethod returns false if no such method takes a
    // PropertyBag. The stored key BTYPE comes back as the property ButtonType.
    ASSERT_TRUE(QMetaObject::invokeMethod(made, "ReadProperties", Q_ARG(PropertyBag, design)));
    EXPECT_EQ(made->property("ButtonType").toInt(), 3);
    EXPECT_TRUE(ClassRegistry::PutByDispId(made, 0x6803000C, QStringLiteral("&Fine")));
    EXPECT_EQ(made->property("Caption").toString(), QStringLiteral("&Fine"));
    EXPECT_TRUE(ClassRegistry::PutByDispId(made, 0x6803000B, false));
    EXPECT_EQ(ClassRegistry::GetByDispId(made, 0x6803000B).toBool(), false);
    // Setting the identifier must change the widget's own enabled state, not just the value that
    // GetByDispId returns.
    EXPECT_FALSE(button->isEnabled());
    // An identifier the class does not have is reported by the return value.
    EXPECT_FALSE(ClassRegistry::PutByDispId(made, 0x12345678, 1));

    delete made;
    EXPECT_EQ(ClassRegistry::CanUnloadNow(lib), ClassRegistry::kOk);
    EXPECT_EQ(ClassRegistry::UnregisterLibrary(lib, RegistryFile(), &error), ClassRegistry::kOk);
    EXPECT_FALSE(ClassRegistry::Lookup(RegistryFile(), kButtonClass));
    EXPECT_FALSE(ClassRegistry::Create(kButtonClass, nullptr, &error, RegistryFile()));
}

TEST(ClassRegistry, LibraryOutsideTheRegistryFolderIsRefused)
{
    // The folder is made first so that a missing classes.ini at the end is due to the refusal and
    // not to a folder that could not be written to.
    QDir(TestEnv::programFolder()).mkpath("elsewhere");
    const QString other = QDir(TestEnv::programFolder()).filePath("elsewhere/classes.ini");
    const QString lib = QDir(TestEnv::builtProgramFolder()).filePath(kButtonLibrary);
    EXPECT_EQ(ClassRegistry::RegisterLibrary(lib, other), ClassRegistry::kFail);
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST(ClassRegistry, LibraryBuildClicksOnlyOnTheClickNotice)
{
    InstallButtonLibrary();
    auto host = MakeHost();
    QObject *made = ClassRegistry::Create(kButtonClass, host.get(), nullptr, RegistryFile());
    ASSERT_TRUE(made);
    auto *button = static_cast<QWidget *>(made);
    QMetaObject::invokeMethod(made, "InitProperties");
    // At 40 by 20 the point (5, 5) falls inside the button and (100, 100) outside, which the mouse
    // steps below depend on.
    button->setGeometry(10, 10, 40, 20);
    button->show();
    EXPECT_EQ(made->metaObject()->indexOfMethod("Repaint()"), -1);   // no Repaint in this build
    // The signal is named by string because the button's own type is not known here, only its
    // meta-object.
    QSignalSpy clicks(made, SIGNAL(Click()));
    // A double click clicks once (no click timer); a release outside never.
    SendMouse(button, QEvent::MouseButtonPress, QPointF(5, 5));
    // This release gives the one click expected. The double click and its release add none, nor
    // does the last press, whose release falls outside.
    SendMouse(button, QEvent::MouseButtonRelease, QPointF(5, 5));
    SendMouse(button, QEvent::MouseButtonDblClick, QPointF(5, 5));
    SendMouse(button, QEvent::MouseButtonRelease, QPointF(5, 5));
    SendMouse(button, QEvent::MouseButtonPress, QPointF(5, 5));
    SendMouse(button, QEvent::MouseButtonRelease, QPointF(100, 100));
    // Waiting 400 ms with the event loop running would catch a click raised late by a timer; the
    // count alone would miss it.
    EXPECT_FALSE(clicks.wait(400));
    EXPECT_EQ(clicks.count(), 1);
    delete made;
}

TEST(ClassRegistry, TheBuildRegisteredEveryLibrary)
{
    // This is the registry in the build's own program folder, not the test's, so the test depends
    // on the build having registered its libraries.
    const QString file = QDir(TestEnv::builtProgramFolder()).filePath("classes.ini");
    for (const char *cls : {"vkpButton.vkMultiButton", "Bexa.Label_Bexa", "Vestilo.autoStyle"}) {
        SCOPED_TRACE(cls);
        const auto entry = ClassRegistry::Lookup(file, QLatin1String(cls));
        ASSERT_TRUE(entry);
        EXPECT_TRUE(QFileInfo::exists(ClassRegistry::LibraryPath(file, *entry)));
    }
}
