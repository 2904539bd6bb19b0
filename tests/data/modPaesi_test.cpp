// Country lists and codes: the line rules of paesi.csv and stati.txt, and the
// files the program ships.
#include "data/modPaesi.h"

#include "platform/Ansi.h"
#include "support/Tastiera.h"
#include "support/TestEnv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QWindow>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Writes small country files into the test program folder, runs the list filling and code lookups
// on them, and checks the box's entries, text, cursor and popup, the codes, and the messages
// MsgBoxRecorder collects. The AppContext carries the flag of a refill in progress and the list of
// VAT prefixes, while SiglaNazione works without it. The tests of a missing file need a folder
// without that file at their start. The last test puts the shipped paesi.csv and stati.txt through
// the same functions.
const QString kNbsp = QString(QChar(0x00A0));

// Replaces the whole file, since WriteOnly truncates, so a test can change the list between two
// calls. The file is not opened in text mode, so the line ends reach the disk as given. A failed
// ASSERT leaves this helper only, not the test that called it.
void scrivi(const char *name, const QString &text)
{
    QFile f(QDir(TestEnv::programFolder()).filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToAnsi(text));
}

// Entries in the order the box holds them, so a comparison also checks that the file's order is
// kept.
QStringList voci(const QComboBox &box)
{
    QStringList l;
    for (int i = 0; i < box.count(); ++i)
        l << box.itemText(i);
    return l;
}

// Eleven lines that give nine entries: the one-character line and the empty one add nothing. The
// leading blank or no-break space of a line is not part of the entry. Tests below count on the
// exact lines, for instance on just two that start with "it", so a line added here changes what
// they expect.
void scriviPaesiDiProva()
{
    scrivi("paesi.csv", kNbsp + QStringLiteral("ITALIA,IT\r\n")
                            + QStringLiteral(" Austria,AT\r\n")
                            + QStringLiteral("X\r\n")                       // one character: no entry
                            + QStringLiteral("\r\n")
                            + QStringLiteral(" Terra di nessuno\r\n")       // no comma: no code, case kept
                            + QStringLiteral(" Senza codice,\r\n")
                            + QStringLiteral(" Côte d'Ivoire,CI\r\n")
                            + QStringLiteral(" Germania,DE\r\n")
                            + QStringLiteral(" GERMANIA,DD\r\n")             // composes another text
                            + QStringLiteral(" ITALIA,IX\r\n")               // same text as the first: never found
                            + QStringLiteral(" Isole,IS"));                  // last line without line end
}

} // namespace

TEST(FillNazioni, EntriesFromTheLines)
{
    scriviPaesiDiProva();
    AppContext ctx;
    QComboBox box;
    box.setEditable(true);
    FillNazioni(ctx, &box, false);
    // A line with a comma gives its name in capitals and its code in brackets, so " Austria,AT"
    // becomes "AUSTRIA (AT)". With nothing after the comma the brackets are left out too.
    EXPECT_EQ(voci(box), (QStringList{"ITALIA (IT)", "AUSTRIA (AT)", "Terra di nessuno", "SENZA CODICE",
                                      QStringLiteral("CÔTE D'IVOIRE (CI)"), "GERMANIA (DE)", "GERMANIA (DD)",
                                      "ITALIA (IX)", "ISOLE (IS)"}));
    // A QComboBox that was empty makes its first inserted item current, which would put "ITALIA
    // (IT)" in the text; the fill must leave the box as empty as the user had it.
    EXPECT_EQ(box.currentText(), QString());
    EXPECT_FALSE(ctx.CompletamentoInCorso.Paesi);
}

TEST(FillNazioni, FiltersByTheStartOfTheTypedText)
{
    scriviPaesiDiProva();
    AppContext ctx;
    QComboBox box;
    box.setEditable(true);
    box.show();
    // Lower case on purpose: the filter ignores case when it compares the start of an entry with
    // the text.
    box.setEditText(QStringLiteral("it"));
    FillNazioni(ctx, &box, true);
    EXPECT_EQ(voci(box), (QStringList{"ITALIA (IT)", "ITALIA (IX)"}));
    EXPECT_EQ(box.currentText(), QStringLiteral("it"));
    // The cursor stands after the two typed characters with nothing selected, so the next key adds
    // to the text instead of replacing it.
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 2);
    EXPECT_FALSE(box.lineEdit()->hasSelectedText());
    EXPECT_TRUE(box.view()->isVisible());
    box.hidePopup();

    box.setEditText(QStringLiteral("terra DI"));
    FillNazioni(ctx, &box, false);
    EXPECT_EQ(voci(box), QStringList{"Terra di nessuno"});
    // With false as the last argument the list is refilled but not dropped down.
    EXPECT_FALSE(box.view()->isVisible());

    // A refill that is running already is not started again.
    ctx.CompletamentoInCorso.Paesi = true;
    // "A" would match "AUSTRIA (AT)", so the unchanged single entry shows that the call did
    // nothing.
    box.setEditText(QStringLiteral("A"));
    FillNazioni(ctx, &box, false);
    EXPECT_EQ(voci(box), QStringList{"Terra di nessuno"});
    // The refused call must leave the flag set, because it belongs to the refill that is still
    // running.
    EXPECT_TRUE(ctx.CompletamentoInCorso.Paesi);
}

TEST(FillNazioni, MissingOrEmptyFileIsReported)
{
    AppContext ctx;
    QComboBox box;
    box.setEditable(true);
    // An entry of an earlier fill, which must not survive a failed one.
    box.addItem(QStringLiteral("vecchia"));
    box.setEditText(QStringLiteral("IT"));
    FillNazioni(ctx, &box, true);
    EXPECT_EQ(box.count(), 0);
    EXPECT_FALSE(ctx.CompletamentoInCorso.Paesi);
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              QStringList{"Errore 53: File non trovato - Procedura FillNazioni di Modulo modGlobal"});

    // A file of zero bytes exists but has nothing to read, so the error is 62 and no longer 53.
    // The recorder still holds the first message, hence two in all.
    scrivi("paesi.csv", QString());
    FillNazioni(ctx, &box, true);
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 2);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.startsWith(QStringLiteral("Errore 62: ")));
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.endsWith(QStringLiteral(" - Procedura FillNazioni di Modulo modGlobal")));
    // The flag must be down after an error too, or no later refill would start.
    EXPECT_FALSE(ctx.CompletamentoInCorso.Paesi);
}

// What the user typed stays when the list cannot be read.
TEST(FillNazioni, UnreadableListKeepsTheText)
{
    AppContext ctx;
    QComboBox box;
    box.setEditable(true);
    box.addItem(QStringLiteral("vecchia"));
    // QComboBox::clear() empties the edit text as well, so the text has to survive the emptying of
    // the list. Its 11 characters also give the cursor position expected below.
    box.setEditText(QStringLiteral("ITALIA (IT)"));
    EXPECT_FALSE(FillNazioni(ctx, &box, true));
    EXPECT_EQ(box.currentText(), QStringLiteral("ITALIA (IT)"));
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 11);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);

    scrivi("paesi.csv", QString());
    EXPECT_FALSE(FillNazioni(ctx, &box, true));
    EXPECT_EQ(box.currentText(), QStringLiteral("ITALIA (IT)"));

    scriviPaesiDiProva();
    // The failed calls have not blocked the next one, and the text they kept is the filter now:
    // "ITALIA (IX)" differs at its tenth character and stays out.
    EXPECT_TRUE(FillNazioni(ctx, &box, false));
    EXPECT_EQ(voci(box), QStringList{"ITALIA (IT)"});
}

// While the type-ahead list is open, typing goes on in the box; the list
// keeps its arrows and Enter.
TEST(FillNazioni, OpenListLeavesTheTypingToTheBox)
{
    scriviPaesiDiProva();
    AppContext ctx;
    QComboBox box;
    box.setEditable(true);
    box.show();
    QApplication::setActiveWindow(&box);
    box.setEditText(QStringLiteral("G"));
    FillNazioni(ctx, &box, true);
    QWidget *lista = QApplication::activePopupWidget();
    ASSERT_NE(lista, nullptr);
    // Keys are sent where the keyboard would send them while a popup is open: to its focus widget,
    // or to the popup itself when it has none.
    QWidget *tasti = lista->focusWidget() ? lista->focusWidget() : lista;
    // From "G" the text becomes "Gex", Backspace makes it "Ge", Left puts the cursor before the
    // "e", and the blank gives "G e". Left must therefore move the cursor in the text.
    QTest::keyClicks(tasti, QStringLiteral("ex"));
    QTest::keyClick(tasti, Qt::Key_Backspace);
    QTest::keyClick(tasti, Qt::Key_Left);
    QTest::keyClicks(tasti, QStringLiteral(" "));
    EXPECT_EQ(box.currentText(), QStringLiteral("G e"));
    EXPECT_TRUE(box.view()->isVisible());
    // Nothing refills the list here, since textEdited is not connected, so it still holds the two
    // GERMANIA entries found for "G".
    QTest::keyClick(tasti, Qt::Key_Down);
    QTest::keyClick(tasti, Qt::Key_Return);
    // Either of the two entries will do; which row the arrow reaches is not the point here.
    EXPECT_TRUE(box.currentText().startsWith(QStringLiteral("GERMANIA ("))) << box.currentText().toStdString();
    EXPECT_FALSE(box.view()->isVisible());
}

// Enter and Escape in an open type-ahead list, whether they reach the list
// (where the keyboard sends them), the box's text, or the window: Enter takes
// the highlighted entry, or the first when none is, as a pick of the list;
// Escape keeps the typed text. Either way the list closes and the key acts on
// nothing else (the dialog around the box stays open).
TEST(FillNazioni, EnterTakesTheBestMatchAndEscapeKeepsTheText)
{
    scriviPaesiDiProva();
    enum class Via { Lista, Testo, Finestra };
    // scelte is the number of picks the box must signal: 1 when an entry is taken, 0 when the
    // typed text stays.
    struct Caso { const char *nome; Via via; const char *testo; std::vector<Qt::Key> tasti; const char *atteso; int scelte; };
    const Caso casi[] = {
        {"Enter to the list", Via::Lista, "ital", {Qt::Key_Return}, "ITALIA (IT)", 1},
        {"Enter to the text", Via::Testo, "ital", {Qt::Key_Return}, "ITALIA (IT)", 1},
        {"Enter to the window", Via::Finestra, "ital", {Qt::Key_Return}, "ITALIA (IT)", 1},
        {"keypad Enter to the text", Via::Testo, "g", {Qt::Key_Enter}, "GERMANIA (DE)", 1},
        {"highlighted entry", Via::Lista, "ital", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "ITALIA (IX)", 1},
        {"highlighted entry, window", Via::Finestra, "ital", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "ITALIA (IX)", 1},
        {"nothing matches", Via::Testo, "italz", {Qt::Key_Return}, "italz", 0},
        {"Escape to the list", Via::Lista, "ital", {Qt::Key_Escape}, "ital", 0},
        {"Escape to the text", Via::Testo, "ital", {Qt::Key_Escape}, "ital", 0},
        {"Escape to the window", Via::Finestra, "ital", {Qt::Key_Escape}, "ital", 0},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        // Declared before the dialog and so destroyed after it, because the box's connection
        // refers to it.
        AppContext ctx;
        QDialog finestra;
        auto *box = new QComboBox(&finestra);
        box->setEditable(true);
        // textEdited comes from the user's editing only, not from text set by code, so a fill that
        // writes the text back does not call itself through this connection.
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, [&] { FillNazioni(ctx, box, true); });
        int scelte = 0;
        // activated is sent when the user picks an entry, not when code changes the index, so it
        // tells a real pick from a text that was merely set.
        QObject::connect(box, &QComboBox::activated, [&] { ++scelte; });
        finestra.show();
        QApplication::setActiveWindow(&finestra);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
        box->setFocus();
        FillNazioni(ctx, box, false);
        QTest::keyClicks(box->lineEdit(), QLatin1String(k.testo));
        ASSERT_EQ(box->currentText(), QLatin1String(k.testo));
        // Needed for "italz" as well, which matches nothing: with the list closed, the keys would
        // test the plain box instead.
        ASSERT_TRUE(box->view()->isVisible());
        // Taken before the keys because an editable QComboBox by default adds the typed text as an
        // item on Enter. In this loop the name hides the helper voci().
        const int voci = box->count();
        for (const Qt::Key tasto : k.tasti) {
            // A key sent to the window handle leaves it to Qt to find the receiver; the other two
            // ways name the widget. The popup is looked up for each key, so it must stay open
            // until the last one. In the highlighted cases the first Down reaches "ITALIA (IT)"
            // and the second "ITALIA (IX)".
            if (k.via == Via::Finestra)
                QTest::keyClick(finestra.windowHandle(), tasto);
            else if (k.via == Via::Testo)
                QTest::keyClick(box->lineEdit(), tasto);
            else
                QTest::keyClick(QApplication::activePopupWidget()->focusWidget(), tasto);
        }
        EXPECT_EQ(box->currentText(), QLatin1String(k.atteso));
        // A picked entry leaves a valid index, a text that was only typed leaves -1.
        EXPECT_EQ(box->currentIndex() >= 0, k.scelte > 0);
        EXPECT_EQ(scelte, k.scelte);
        EXPECT_EQ(box->count(), voci);   // the typed text is not added as an entry
        EXPECT_FALSE(box->view()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_TRUE(finestra.isVisible());
        EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    }
}

// Keys queued while the list drops down (the drop turns the event loop)
// stay in the text, and the list follows all of it.
TEST(FillNazioni, KeysQueuedWhileTheListDropsDownStay)
{
    scriviPaesiDiProva();
    AppContext ctx;
    QDialog finestra;
    auto *box = new QComboBox(&finestra);
    box->setEditable(true);
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, [&] { FillNazioni(ctx, box, true); });
    finestra.show();
    QApplication::setActiveWindow(&finestra);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    box->setFocus();
    FillNazioni(ctx, box, false);
    AccodaTasti(QStringLiteral("ital"));
    EXPECT_EQ(box->currentText(), QStringLiteral("ital"));
    // Filtered by "i" alone the list would also hold "ISOLE (IS)", so its absence shows that the
    // later keys were taken into account.
    EXPECT_EQ(voci(*box), (QStringList{"ITALIA (IT)", "ITALIA (IX)"}));
    EXPECT_TRUE(box->view()->isVisible());
}

TEST(SiglaNazione, CodeOfAnEntry)
{
    scriviPaesiDiProva();
    // testo is what the box holds, codice the code expected, pulito the text as the call must
    // leave it.
    struct Caso { QString testo; const char *codice; QString pulito; };
    const Caso casi[] = {
        {QStringLiteral("ITALIA (IT)"), "IT", QStringLiteral("ITALIA (IT)")},
        {QStringLiteral("italia (it)"), "IT", QStringLiteral("italia (it)")},
        {QStringLiteral("  ITALIA (IT)"), "IT", QStringLiteral("ITALIA (IT)")},
        {kNbsp + QStringLiteral("ITALIA (IT) ") + kNbsp, "IT", QStringLiteral("ITALIA (IT)")},
        {QStringLiteral("AUSTRIA (AT)"), "AT", QStringLiteral("AUSTRIA (AT)")},
        {QStringLiteral("côte d'ivoire (ci)"), "CI", QStringLiteral("côte d'ivoire (ci)")},
        {QStringLiteral("GERMANIA (DD)"), "DD", QStringLiteral("GERMANIA (DD)")},
        {QStringLiteral("ISOLE (IS)"), "IS", QStringLiteral("ISOLE (IS)")},
        {QStringLiteral("Terra di nessuno"), "", QStringLiteral("Terra di nessuno")},
        {QStringLiteral("SENZA CODICE ()"), "", QStringLiteral("SENZA CODICE ()")},
        {QStringLiteral(" ATLANTIDE ") + kNbsp, "", QStringLiteral("ATLANTIDE")},
        {QStringLiteral("IT"), "", QStringLiteral("IT")},
        {QString(), "", QString()},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.testo.toStdString());
        // A copy, because SiglaNazione trims its argument in place: blanks and no-break spaces go
        // from both ends, the case stays.
        QString testo = k.testo;
        EXPECT_EQ(SiglaNazione(testo), QString::fromLatin1(k.codice));
        EXPECT_EQ(testo, k.pulito);
    }
    // A text that is not in the list gives an empty code without any message.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST(SiglaNazione, MissingFileIsReported)
{
    QString testo = QStringLiteral(" ITALIA (IT)");
    EXPECT_EQ(SiglaNazione(testo), QString());
    // The text is trimmed even when the file cannot be read.
    EXPECT_EQ(testo, QStringLiteral("ITALIA (IT)"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              QStringList{"Errore 53: File non trovato - Procedura SiglaNazione di Modulo modGlobal"});
}

TEST(SigleNazioni, CodesOfTheVatPrefixes)
{
    AppContext ctx;
    // The code is all that follows the first comma, so "C,c d,e" gives "c d,e". Lines without a
    // comma or with nothing after it give none, and the last line counts without a line end.
    scrivi("stati.txt", QStringLiteral("A,AT\r\nsenza virgola\r\n\r\nvuoto,\r\nB,BE\r\nC,c d,e"));
    SigleNazioni(ctx);
    EXPECT_EQ(ctx.ElencoSigleNazioni, (QStringList{"AT", "BE", "c d,e"}));
    EXPECT_TRUE(IsSiglaNazione(ctx, QStringLiteral("AT")));
    // Unlike the lookup in SiglaNazione, this comparison heeds case.
    EXPECT_FALSE(IsSiglaNazione(ctx, QStringLiteral("at")));
    EXPECT_FALSE(IsSiglaNazione(ctx, QString()));

    scrivi("stati.txt", QStringLiteral("senza codici\r\nA,\r\n"));
    SigleNazioni(ctx);
    // A file without any code leaves one empty text in the list, not an empty list, so the empty
    // code now counts as known. AT from the first file is gone: each successful read replaces the
    // list.
    EXPECT_EQ(ctx.ElencoSigleNazioni, QStringList{QString()});
    EXPECT_TRUE(IsSiglaNazione(ctx, QString()));
    EXPECT_FALSE(IsSiglaNazione(ctx, QStringLiteral("AT")));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    QFile::remove(QDir(TestEnv::programFolder()).filePath(QStringLiteral("stati.txt")));
    SigleNazioni(ctx);
    // After the failed read the list is still the single empty text.
    EXPECT_EQ(ctx.ElencoSigleNazioni, QStringList{QString()});
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              QStringList{"Errore 53: File non trovato - Procedura SigleNazioni di Modulo modGlobal"});
}

TEST(PaesiSpediti, EveryEntryGivesBackItsCode)
{
    TestEnv::installProgramFile(QStringLiteral("paesi.csv"));
    TestEnv::installProgramFile(QStringLiteral("stati.txt"));
    AppContext ctx;
    QComboBox box;
    box.setEditable(true);
    FillNazioni(ctx, &box, false);
    // Stops here if the list is too short, since the loop below would pass on an empty one.
    ASSERT_GT(box.count(), 240);
    // A name without commas or brackets, one blank, then exactly two capitals in brackets; the
    // capitals are captured as the code.
    const QRegularExpression form(QStringLiteral("^[^,()]+ \\(([A-Z]{2})\\)$"));
    QSet<QString> codici;
    for (const QString &entry : voci(box)) {
        SCOPED_TRACE(entry.toStdString());
        const auto m = form.match(entry);
        ASSERT_TRUE(m.hasMatch());
        // Each code may occur once only in the shipped list.
        EXPECT_FALSE(codici.contains(m.captured(1)));
        codici << m.captured(1);
        // Lower case makes the lookup prove that it ignores case for every shipped name, accented
        // letters included.
        QString testo = entry.toLower();
        EXPECT_EQ(SiglaNazione(testo), m.captured(1));
    }
    for (const char *c : {"IT", "SM", "VA", "CH", "DE", "FR", "AT", "GB", "US", "GR"})
        EXPECT_TRUE(codici.contains(QLatin1String(c))) << c;

    box.setEditText(QStringLiteral("ital"));
    FillNazioni(ctx, &box, false);
    // One entry only, so Enter after "ital" can take no other country from the shipped list.
    EXPECT_EQ(voci(box), QStringList{"ITALIA (IT)"});

    SigleNazioni(ctx);
    for (const char *c : {"IT", "DE", "FR", "AT", "EL", "ES", "XI"})
        EXPECT_TRUE(IsSiglaNazione(ctx, QLatin1String(c))) << c;
    EXPECT_FALSE(IsSiglaNazione(ctx, QStringLiteral("GR")));   // Greek VAT numbers begin with EL
    // An exact count: adding a prefix to stati.txt or removing one means changing this number too.
    EXPECT_EQ(ctx.ElencoSigleNazioni.size(), 28);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}
