// The frame of the working windows: one open window of a kind, a closed one
// no longer counted, and the main window's title told when a child changes
// its state.
#include "shell/FinestraPrincipale.h"

#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

TEST(CorniceFinestre, OneWindowOfAKindAndTheTitleFollowingIt)
{
    CorniceFinestre cornice;
    cornice.resize(800, 600);
    cornice.show();
    QStringList titoli;
    cornice.SuCaption = [&](const QString &t) { titoli << (t.isNull() ? QStringLiteral("<null>") : t); };

    int create = 0;
    auto crea = [&] {
        ++create;
        return new QLabel(QStringLiteral("uno"));
    };
    QLabel *primo = MostraUnica<QLabel>(cornice, Presentazione::Ingrandita, crea);
    ASSERT_NE(primo, nullptr);
    QMdiSubWindow *sotto = cornice.activeSubWindow();
    ASSERT_NE(sotto, nullptr);
    EXPECT_TRUE(sotto->isMaximized());
    EXPECT_EQ(create, 1);

    // Minimised, it comes back maximised rather than a second one made.
    sotto->showMinimized();
    titoli.clear();
    EXPECT_EQ(MostraUnica<QLabel>(cornice, Presentazione::Ingrandita, crea), primo);
    EXPECT_EQ(create, 1);
    EXPECT_TRUE(sotto->isMaximized());
    EXPECT_FALSE(titoli.isEmpty());   // each change of state retitles the main window
    EXPECT_EQ(titoli.last(), QStringLiteral("<null>"));
    EXPECT_EQ(PrincipaleDi(primo), &cornice);

    // Closed, it no longer counts, and the next showing makes a new one.
    QPointer<QMdiSubWindow> chiuso(sotto);
    sotto->close();
    EXPECT_EQ(cornice.Aperta<QLabel>(), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chiuso.isNull());
    EXPECT_NE(MostraUnica<QLabel>(cornice, Presentazione::Normale, crea), nullptr);
    EXPECT_EQ(create, 2);
    EXPECT_FALSE(cornice.activeSubWindow()->isMaximized());

    // A window outside any frame has no main window to ask.
    QLabel solo;
    EXPECT_EQ(PrincipaleDi(&solo), nullptr);
}

} // namespace
