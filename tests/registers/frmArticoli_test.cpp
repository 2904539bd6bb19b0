// The article register window driven as a user drives it: typed keys, its
// buttons, a loaded article and its picture, with the database checked where
// the save lands.
#include "registers/frmArticoli.h"

#include "ArticoliFixture.h"
#include "controls/button/vkMultiButton.h"
#include "controls/label/Label_Bexa.h"
#include "platform/MsgBox.h"
#include "registers/Immagine.h"
#include "shell/FinestraPrincipale.h"
#include "shell/Sound.h"
#include "support/Controlli.h"
#include "support/Guasto.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <cmath>
#include <sys/stat.h>

namespace {

// Where a person's keys go: into the open list when one is open, otherwise
// into the control with the focus.
QWidget *tastiera()
{
    // An open list takes the keys before the focused control does, and its inner focus widget is
    // preferred when it has one. The result is null when nothing has the focus, so callers focus a
    // control first.
    if (QWidget *p = QApplication::activePopupWidget())
        return p->focusWidget() ? p->focusWidget() : p;
    return QApplication::focusWidget();
}

// Types one character at a time and asks for the target again before each one, because the first
// letter may open a list that must receive the rest. An empty text sends no key at all.
void digita(const QString &testo)
{
    for (QChar c : testo)
        QTest::keyClicks(tastiera(), QString(c));
}

// Stands in for the sound device. It reports no wave device and drops file playback, so what the
// window sounds is recorded as pairs of frequency and duration in milliseconds.
struct Toni : SoundOutput
{
    std::vector<std::pair<int, int>> suonati;
    bool hasWaveDevice() override { return false; }
    void playFile(const QString &, bool) override {}
    void beep(const Tone &t) override { suonati.emplace_back(t.frequency, t.durationMs); }
};

// Holds one window at a time over the article database of ArticoliTest. The sound output and the
// picture chooser are process-wide hooks, so TearDown resets both.
class Finestra : public ArticoliTest
{
protected:
    void SetUp() override
    {
        ArticoliTest::SetUp();
        SetSoundOutput(&toni);
    }
    void TearDown() override
    {
        // The hook points at the member "toni", which dies with the fixture, so it must be cleared
        // here, before the fixture is destroyed.
        SetSoundOutput(nullptr);
        frmArticoli::SetSceltaFileImmagine({});
    }

    // Builds, shows and activates a window, then lets pending events run so that focus and typed
    // keys work. A second call in a test builds the new window first and then destroys the old
    // one; earlier control pointers are dead after it.
    frmArticoli &apri()
    {
        w = std::make_unique<frmArticoli>(ctx);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return *w;
    }
    template <class T> T *c(const char *nome) { return Controllo<T>(*w, nome); }
    QLineEdit *box(const char *nome) { return c<QLineEdit>(nome); }
    bool salvaAbilitato() { return c<vkMultiButton>("cmdSalva")->Enabled(); }
    void scriviIn(QWidget *dove, const QString &testo)
    {
        // The lock's waiting window of a save took the activation with it.
        QApplication::setActiveWindow(w.get());
        dove->setFocus();
        // The focus-in handling has to run before the keys arrive: it is what selects the old
        // amount, so that typing replaces it instead of adding to it.
        QApplication::processEvents();
        digita(testo);
    }
    // Leaves whatever has the focus for the description box.
    void esci() { scriviIn(box("txDescrizione"), QString()); }
    // Recomputes the room the picture has inside its frame. The divisions are on integers: 60 / 15
    // takes 4 pixels off the width, and 160 / 15 takes 10 off the height, the fraction being
    // dropped. Call it again after a resize, since it reads the frame's current size.
    QSize riquadroFoto()
    {
        const QGroupBox *fr = c<QGroupBox>("frFoto");
        return QSize(fr->width() - 60 / 15, fr->height() - 160 / 15);
    }

    std::unique_ptr<frmArticoli> w;
    Toni toni;
};

} // namespace

TEST_F(Finestra, OpensReadyForANewArticle)
{
    apri();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Anagrafica articoli"));
    EXPECT_EQ(c<vkMultiButton>("cmdSalva")->Caption(), QStringLiteral("Salva dati"));
    EXPECT_EQ(c<Label_Bexa>("UniLabel20")->Text(), QStringLiteral("Prezzo 9"));
    EXPECT_TRUE(box("txCodice")->isEnabled());
    EXPECT_EQ(box("txCodice")->text(), QString());
    EXPECT_EQ(box("txCodice")->maxLength(), 30);
    EXPECT_EQ(box("txCosto")->text(), QStringLiteral("0,0000"));
    // The nine price boxes are txPrezzo0 to txPrezzo8, while the labels count from one: UniLabel20
    // reads "Prezzo 9".
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(box(QByteArray("txPrezzo" + QByteArray::number(i)).constData())->text(), QStringLiteral("0,0000"));
    EXPECT_EQ(c<QComboBox>("cbIVA")->currentData().toString(), QStringLiteral("22"));
    EXPECT_TRUE(c<QComboBox>("cbIVA")->currentText().startsWith(QStringLiteral("Aliquota ordinaria 22%")));
    EXPECT_EQ(c<QComboBox>("cbListino")->count(), 9);
    EXPECT_EQ(c<QComboBox>("cbListino")->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(salvaAbilitato());
    EXPECT_FALSE(c<vkMultiButton>("cmdElimina")->Enabled());
    EXPECT_TRUE(c<vkMultiButton>("cmdAutoCode")->Enabled());
    EXPECT_FALSE(c<Label_Bexa>("UniLabel23")->isVisibleTo(w.get()));
    // 9825 / 15 = 655 and 6225 / 15 = 415, so the window cannot shrink below 655 by 415 pixels.
    EXPECT_EQ(w->minimumSize(), QSize(9825 / 15, 6225 / 15));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();

    // No VAT code of the default: nothing chosen. Prices with VAT: the notice shows.
    ctx.Proposte.DefaultCodIva = QStringLiteral("2");
    ctx.Azienda.PrezziIvati = true;
    apri();
    EXPECT_EQ(c<QComboBox>("cbIVA")->currentIndex(), -1);
    EXPECT_TRUE(c<Label_Bexa>("UniLabel23")->isVisibleTo(w.get()));
}

TEST_F(Finestra, TypingEnablesTheSaveAndAmountsTakeTheComma)
{
    apri();
    // The point becomes a comma while typing, but the letter stays: the box does not filter
    // characters as they come in.
    scriviIn(box("txPrezzo0"), QStringLiteral("12.5x"));
    EXPECT_EQ(box("txPrezzo0")->text(), QStringLiteral("12,5x"));   // the box's text was selected on entry
    EXPECT_TRUE(salvaAbilitato());
    w->cmdNuovo_Click();
    EXPECT_FALSE(salvaAbilitato());
    EXPECT_EQ(box("txPrezzo0")->text(), QStringLiteral("0,0000"));

    // A text area and a check box must count as edits just as the price box did. The new-article
    // click in between disables the save again, so one control cannot hide a failure of the next.
    scriviIn(c<QPlainTextEdit>("txDescrizioneEstesa"), QStringLiteral("Note"));
    EXPECT_TRUE(salvaAbilitato());
    w->cmdNuovo_Click();
    c<QCheckBox>("ckIsService")->click();
    EXPECT_TRUE(salvaAbilitato());
    w->cmdNuovo_Click();
    EXPECT_FALSE(c<QCheckBox>("ckIsService")->isChecked());
}

TEST_F(Finestra, SaveWritesTheArticleAndClearsTheWindow)
{
    apri();
    // Mandatory fields are reported one per attempt. With everything empty the code is named first
    // and gets the focus; once code and description are there, the unit of measure is next.
    w->cmdSalva_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Manca codice articolo"});
    EXPECT_TRUE(box("txCodice")->hasFocus());

    scriviIn(box("txCodice"), QStringLiteral("PEN1"));
    scriviIn(box("txDescrizione"), QStringLiteral("Penna a sfera"));
    // The recorder accumulates messages, so it is emptied before a step whose complete list of
    // messages is compared.
    MsgBoxRecorder::instance().clear();
    w->cmdSalva_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Manca unità di misura"});
    EXPECT_TRUE(c<QComboBox>("cbUdM")->hasFocus());

    // Typed straight away, without focusing anything: the letters land in the unit box only
    // because the refused save left the focus there.
    digita(QStringLiteral("cf"));
    scriviIn(c<QComboBox>("cbCatMer1"), QStringLiteral("Cancelleria"));
    // The typed point is shown as a comma, yet the amount must reach the database as the number
    // 0.45.
    scriviIn(box("txCosto"), QStringLiteral("0.45"));
    MsgBoxRecorder::instance().clear();
    w->cmdSalva_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
    EXPECT_EQ(campo(QStringLiteral("PEN1"), "AR_DESCRIZIONE").toString(), QStringLiteral("Penna a sfera"));
    EXPECT_EQ(campo(QStringLiteral("PEN1"), "AR_UDM").toString(), QStringLiteral("cf"));
    EXPECT_DOUBLE_EQ(campo(QStringLiteral("PEN1"), "AR_COSTO").toDouble(), 0.45);
    // The VAT box was not touched in this test, so the stored 22 is the default that a new article
    // starts with.
    EXPECT_EQ(campo(QStringLiteral("PEN1"), "AR_IVA").toString(), QStringLiteral("22"));

    // Cleared for the next article, whose lists know what the save added.
    EXPECT_TRUE(box("txCodice")->isEnabled());
    EXPECT_EQ(box("txCodice")->text(), QString());
    EXPECT_EQ(box("txDescrizione")->text(), QString());
    EXPECT_FALSE(salvaAbilitato());
    EXPECT_GE(c<QComboBox>("cbUdM")->findText(QStringLiteral("cf")), 0);
    EXPECT_GE(c<QComboBox>("cbCatMer1")->findText(QStringLiteral("Cancelleria")), 0);

    // The same code again is refused, and what was typed stays.
    scriviIn(box("txCodice"), QStringLiteral("pen1"));
    scriviIn(box("txDescrizione"), QStringLiteral("Un'altra penna"));
    scriviIn(c<QComboBox>("cbUdM"), QStringLiteral("PZ"));
    w->cmdSalva_Click();
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Codice articolo già utilizzato"});
    EXPECT_EQ(box("txDescrizione")->text(), QStringLiteral("Un'altra penna"));
    // Refusing must not turn into an update: the stored row still has its first description.
    EXPECT_EQ(campo(QStringLiteral("PEN1"), "AR_DESCRIZIONE").toString(), QStringLiteral("Penna a sfera"));
}

TEST_F(Finestra, AFailedSaveKeepsTheEditsAndTheWindowModified)
{
    // Makes inserts into ARTICOLI fail in the database itself, so the save passes the window's own
    // checks and breaks at the last step. It lasts until togli() is called.
    Guasto guasto(db, QStringLiteral("BEFORE INSERT ON ARTICOLI"));
    apri();
    scriviIn(box("txCodice"), QStringLiteral("PEN1"));
    scriviIn(box("txDescrizione"), QStringLiteral("Penna a sfera"));
    scriviIn(c<QComboBox>("cbUdM"), QStringLiteral("PZ"));
    w->cmdSalva_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_TRUE(MsgBoxRecorder::instance().last().text.contains(QStringLiteral("guasto")));
    // The save may clear the boxes only after the write has succeeded. Code, description and unit
    // are still here, and the save button stays enabled for another attempt.
    EXPECT_EQ(box("txCodice")->text(), QStringLiteral("PEN1"));
    EXPECT_TRUE(box("txCodice")->isEnabled());
    EXPECT_EQ(box("txDescrizione")->text(), QStringLiteral("Penna a sfera"));
    EXPECT_EQ(c<QComboBox>("cbUdM")->currentText(), QStringLiteral("PZ"));
    EXPECT_TRUE(salvaAbilitato());

    // Once the cause is gone the same edits are saved.
    guasto.togli();
    w->cmdSalva_Click();
    EXPECT_EQ(campo(QStringLiteral("PEN1"), "AR_DESCRIZIONE").toString(), QStringLiteral("Penna a sfera"));
}

TEST_F(Finestra, ALoadedArticleKeepsItsVatCodeAndSupplierWhenSaved)
{
    // This code shares its first digits and its rate with the ordinary 22. The article refers to
    // it as " 22abc", so a match by rate or by leading digits would select the wrong entry.
    db.exec(QStringLiteral("INSERT INTO IVA (IV_CODICE, IV_DESCRIZIONE, IV_ALIQUOTA) VALUES ('22ABC', 'Aliquota speciale', 22)"));
    const qint32 grossista = fornitore(QStringLiteral("Grossista"), QStringLiteral("Nord"));
    // A second supplier whose name starts the same way: finding the article's supplier by name
    // prefix would be ambiguous, and the list might open.
    fornitore(QStringLiteral("Grossista Sud"));
    const qint32 vini = categoria(1, QStringLiteral("Vini"));
    const qint32 sparita = categoria(2, QStringLiteral("Sparita"));
    // Deleted after its id was taken, which leaves the article below pointing at a category that
    // no longer exists. The load must show an empty box for it without a message.
    db.exec(QStringLiteral("DELETE FROM CATMER2 WHERE CM2_ID=?"), {sparita});
    db.exec(QStringLiteral("INSERT INTO ARTICOLI (AR_CODICE, AR_DESCRIZIONE, AR_UDM, AR_IVA, AR_FORNITORE, AR_CODARTFOR,"
                           " AR_CAT1, AR_CAT2, AR_P1, AR_COSTO, AR_ISSERVICE, AR_U_MOD) VALUES ('VINO1', 'Barbera', 'BT',"
                           " ' 22abc', ?, 'GN-77', ?, ?, 12.5, 7.25, 0, '2026-03-02 09:30:15')"),
            {grossista, QString::number(vini), QString::number(sparita)});
    apri();
    MsgBoxRecorder::instance().clear();

    // An unknown code reports itself and leaves the window ready for a new article, with the code
    // box still open.
    w->LoadArticolo(QStringLiteral("NESSUNO"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Articolo inesistente"});
    EXPECT_TRUE(box("txCodice")->isEnabled());

    // Another case and a trailing space still find the article, and the box then shows the code as
    // it is stored.
    w->LoadArticolo(QStringLiteral("vino1 "));
    EXPECT_EQ(box("txCodice")->text(), QStringLiteral("VINO1"));
    // The code identifies the row to be saved, so it is locked while an existing article is
    // loaded; the automatic code is disabled for the same article.
    EXPECT_FALSE(box("txCodice")->isEnabled());
    EXPECT_EQ(c<QComboBox>("cbIVA")->currentData().toString(), QStringLiteral("22ABC"));
    EXPECT_EQ(c<QComboBox>("cbFornitore")->currentText(), QStringLiteral("Grossista Nord"));
    EXPECT_FALSE(c<QComboBox>("cbFornitore")->view()->isVisible());
    EXPECT_EQ(c<QComboBox>("cbCatMer1")->currentText(), QStringLiteral("Vini"));
    EXPECT_EQ(c<QComboBox>("cbCatMer2")->currentText(), QString());
    EXPECT_EQ(box("txPrezzo0")->text(), QStringLiteral("12,5000"));
    EXPECT_EQ(box("txCosto")->text(), QStringLiteral("7,2500"));
    // The stored timestamp is shown with the day first and with points between hours, minutes and
    // seconds.
    EXPECT_EQ(box("txU_MOD")->text(), QStringLiteral("02/03/2026 09.30.15"));
    EXPECT_TRUE(salvaAbilitato());
    EXPECT_TRUE(c<vkMultiButton>("cmdElimina")->Enabled());
    EXPECT_FALSE(c<vkMultiButton>("cmdAutoCode")->Enabled());

    // The focus passing through the supplier box changes nothing.
    c<QComboBox>("cbFornitore")->setFocus();
    esci();
    EXPECT_EQ(c<QComboBox>("cbFornitore")->currentText(), QStringLiteral("Grossista Nord"));
    // The one message is still the one from the unknown code above; leaving the supplier box added
    // none.
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    w->cmdSalva_Click();
    EXPECT_EQ(campo(QStringLiteral("VINO1"), "AR_FORNITORE").toInt(), grossista);
    // The save writes the code as the VAT table spells it, so the stray space and the lower case
    // of the loaded row are gone.
    EXPECT_EQ(campo(QStringLiteral("VINO1"), "AR_IVA").toString(), QStringLiteral("22ABC"));
    EXPECT_EQ(campo(QStringLiteral("VINO1"), "AR_CODARTFOR").toString(), QStringLiteral("GN-77"));
    EXPECT_EQ(campo(QStringLiteral("VINO1"), "AR_CAT1").toString(), QString::number(vini));
}

TEST_F(Finestra, SupplierIsPickedFromTheTypeAheadList)
{
    const qint32 sud = fornitore(QStringLiteral("Grossista Sud"));
    fornitore(QStringLiteral("Grossista Nord"));
    fornitore(QStringLiteral("Altro"));
    apri();
    scriviIn(box("txCodice"), QStringLiteral("A1"));
    scriviIn(box("txDescrizione"), QStringLiteral("Articolo"));
    scriviIn(c<QComboBox>("cbUdM"), QStringLiteral("PZ"));

    QComboBox *f = c<QComboBox>("cbFornitore");
    scriviIn(f, QStringLiteral("gross"));
    EXPECT_EQ(f->currentText(), QStringLiteral("gross"));
    // "Altro" does not match the typed letters, so two of the three suppliers remain in the list.
    ASSERT_EQ(f->count(), 2);
    EXPECT_TRUE(f->view()->isVisible());
    // The row is looked up by supplier id because the order of the two matches is not taken for
    // granted.
    const int voceSud = f->findData(sud);
    ASSERT_GE(voceSud, 0);
    // One press more than the row number: the first Down moves from the typed text onto row 0. For
    // row 1 that makes two presses.
    for (int i = 0; i <= voceSud; ++i)
        QTest::keyClick(tastiera(), Qt::Key_Down);
    QTest::keyClick(tastiera(), Qt::Key_Return);
    EXPECT_EQ(f->currentText(), QStringLiteral("Grossista Sud"));
    esci();
    EXPECT_EQ(f->currentText(), QStringLiteral("Grossista Sud"));
    w->cmdSalva_Click();
    EXPECT_EQ(campo(QStringLiteral("A1"), "AR_FORNITORE").toInt(), sud);

    // Leaving the box after a real pick must be silent, so nothing has been recorded up to here.
    EXPECT_TRUE(toni.suonati.empty());

    // A name typed but not picked is no supplier: the box beeps and empties
    // on leaving. Passing through the empty box is silent.
    scriviIn(f, QStringLiteral("Nessuno tale"));
    esci();
    EXPECT_EQ(f->currentText(), QString());
    // Exactly one tone, of frequency 500 for 300 milliseconds. The size check further down proves
    // that the empty box added no second one.
    EXPECT_EQ(toni.suonati, (std::vector<std::pair<int, int>>{{500, 300}}));
    scriviIn(f, QString());
    esci();
    EXPECT_EQ(toni.suonati.size(), 1u);
}

TEST_F(Finestra, ThePictureFillsItsBoxAtItsOwnProportions)
{
    // One picture is half as wide as it is high, the other four times as wide as high, so either
    // side of the frame gets to be the limiting one.
    const QString verticale = immagine("verticale.png", 100, 200);
    const QString orizzontale = immagine("orizzontale.jpg", 400, 100, "JPEG");
    articolo(QStringLiteral("V"), QStringLiteral("verticale"), QString(), QString(), verticale);
    articolo(QStringLiteral("O"), QStringLiteral("orizzontale"), QString(), QString(), orizzontale);
    apri();
    QLabel *pic = c<QLabel>("imgPic");

    w->LoadArticolo(QStringLiteral("V"));
    QSize r = riquadroFoto();
    // The portrait takes the full height and half of it as width, rounded to the nearest pixel.
    EXPECT_EQ(pic->size(), QSize(int(std::lround(r.height() * 0.5)), r.height()));
    EXPECT_FALSE(pic->pixmap().isNull());

    w->LoadArticolo(QStringLiteral("O"));
    EXPECT_EQ(pic->size(), QSize(r.width(), int(std::lround(r.width() / 4.0))));

    // A larger window refits the picture to the larger frame.
    w->resize(w->width() * 2, w->height() * 2);
    QApplication::processEvents();
    r = riquadroFoto();
    // The frame is now wider than the picture's own 400 pixels, so the next check proves that the
    // picture is also enlarged, not just reduced.
    EXPECT_GT(r.width(), 400);
    EXPECT_EQ(pic->size(), QSize(r.width(), int(std::lround(r.width() / 4.0))));
    // The check box does not grow with the window: it keeps 195 / 15 = 13 pixels, or its size hint
    // where that is wider.
    EXPECT_EQ(c<QCheckBox>("ckIsService")->width(), std::max(195 / 15, c<QCheckBox>("ckIsService")->sizeHint().width()));

    w->cmdNuovo_Click();
    EXPECT_TRUE(pic->pixmap().isNull());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
}

TEST_F(Finestra, APictureThatCannotBeShownDoesNotStopTheLoad)
{
    const QString rotta = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("rotta.jpg"));
    {
        QFile f(rotta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xff\xd8 non una foto");
    }
    const QString fifo = QDir(TestEnv::dataFolder()).filePath(QStringLiteral("fifo.png"));
    // Opening a pipe for reading waits for a writer, and there is none here. The window has to see
    // that this is no regular file before it opens it, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    articolo(QStringLiteral("R"), QStringLiteral("foto rotta"), QString(), QString(), rotta);
    articolo(QStringLiteral("F"), QStringLiteral("non un file"), QString(), QString(), fifo);
    articolo(QStringLiteral("M"), QStringLiteral("foto mancante"), QString(), QString(), rotta + QStringLiteral("x"));
    apri();

    w->LoadArticolo(QStringLiteral("R"));
    // The broken picture is reported once and the rest of the load goes on: the description is
    // filled and the delete button enabled.
    EXPECT_EQ(MsgBoxRecorder::instance().texts(), QStringList{"Errore caricando l'immagine"});
    EXPECT_EQ(box("txDescrizione")->text(), QStringLiteral("foto rotta"));
    EXPECT_TRUE(c<vkMultiButton>("cmdElimina")->Enabled());

    // Neither a pipe nor a missing file is a picture; nothing is said.
    MsgBoxRecorder::instance().clear();
    for (const char *codice : {"F", "M"}) {
        w->LoadArticolo(QLatin1String(codice));
        EXPECT_TRUE(c<QLabel>("imgPic")->pixmap().isNull()) << codice;
    }
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);

    // Chosen in the dialog, a picture that cannot be read keeps its path.
    frmArticoli::SetSceltaFileImmagine([&](QWidget *, const QString &titolo, const QString &) {
        EXPECT_EQ(titolo, QStringLiteral("Selezione immagine"));
        return rotta;
    });
    w->cmdNuovo_Click();
    w->cmdImmagine_Click();
    EXPECT_EQ(box("txImmagine")->text(), rotta);
    EXPECT_TRUE(salvaAbilitato());
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
}

TEST_F(Finestra, AutomaticCodeAndDelete)
{
    // The next code counts on from the existing one and keeps its eight digits: 00000007 gives
    // 00000008.
    articolo(QStringLiteral("00000007"), QStringLiteral("sette"));
    apri();
    w->cmdAutoCode_Click();
    EXPECT_EQ(box("txCodice")->text(), QStringLiteral("00000008"));
    EXPECT_TRUE(salvaAbilitato());

    w->LoadArticolo(QStringLiteral("00000007"));
    MsgBoxRecorder::instance().clear();
    // The answer is queued before the click because the question is asked inside it. No must leave
    // the row in the table.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kNo);
    w->cmdElimina_Click();
    ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Confermi l'eliminazione?"));
    EXPECT_EQ(MsgBoxRecorder::instance().last().style, MsgBoxStyle::kConfirm);
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 1);

    // The article is still loaded after the refusal, so the same button can be pressed again
    // without another load.
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    w->cmdElimina_Click();
    EXPECT_EQ(db.count(QStringLiteral("ARTICOLI")), 0);
    EXPECT_TRUE(box("txCodice")->isEnabled());
    EXPECT_EQ(box("txCodice")->text(), QString());
    EXPECT_FALSE(salvaAbilitato());
    EXPECT_FALSE(c<vkMultiButton>("cmdElimina")->Enabled());
}

TEST_F(Finestra, TheMainWindowHoldsOneArticleWindow)
{
    QMainWindow frame;
    // The area belongs to the frame as its child, so it needs no delete of its own.
    auto *area = new CorniceFinestre(&frame);
    frame.setCentralWidget(area);
    frame.show();
    frmArticoli *primo = frmArticoli::Mostra(ctx, *area);
    ASSERT_NE(primo, nullptr);
    // Asking again returns the window already open instead of adding a second one to the area.
    EXPECT_EQ(frmArticoli::Mostra(ctx, *area), primo);
    EXPECT_EQ(area->subWindowList().size(), 1);

    // Its exit button closes it; the next opening is a new window.
    QPointer<frmArticoli> chiuso(primo);
    primo->cmdEsci_Click();
    // The closed window is freed by a deferred delete, which waits for the event loop. No loop
    // runs here, so the event is delivered by hand before the pointer is tested.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(chiuso.isNull());
    EXPECT_NE(frmArticoli::Mostra(ctx, *area), nullptr);
    // Still one entry, so the closed window did not leave its frame behind in the area.
    EXPECT_EQ(area->subWindowList().size(), 1);
}

TEST(Immagine, FitsAPictureIntoTheDesignBox)
{
    struct Caso
    {
        QSize immagine;
        QSizeF atteso;
    };
    const QSizeF box(3435, 3275);
    // The first case has ratio 600 / 800 = 0.75, which gives 2456.25 by 3275. The second has ratio
    // 2, which gives 3435 by 1717.5. The last one has no ratio, as its height is zero, and must
    // come back as the whole box without a division.
    const Caso casi[] = {
        {QSize(600, 800), QSizeF(3275 * 0.75, 3275)},       // portrait: the full height
        {QSize(800, 400), QSizeF(3435, 3435 / 2.0)},        // landscape wider than the box: the full width
        {QSize(3435, 3275), QSizeF(3435, 3275)},            // the box's own proportions
        {QSize(10, 0), box},                                 // no height: the box as it is
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.immagine.width());
        const QSizeF r = AdattaImmagine(box, c.immagine);
        EXPECT_NEAR(r.width(), c.atteso.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.atteso.height(), 1e-9);
    }
}
