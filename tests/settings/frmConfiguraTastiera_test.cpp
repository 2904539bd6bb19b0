// The settings window driven with real keys, as a new shop's user drives it:
// the nation's type-ahead list, leaving with unsaved company data, cells and
// boxes showing what was stored, and confirm buttons that only a change
// enables.
#include "settings/frmConfigura.h"

#include "SettingsFixture.h"
#include "controls/button/vkMultiButton.h"
#include "data/modPaesi.h"
#include "platform/iGrid.h"
#include "settings/CodiciIva.h"
#include "support/Controlli.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QScrollBar>
#include <QTest>

namespace {

// Where a person's keys go: into the open list when one is open (it takes
// the keyboard), otherwise into the control with the focus.
QWidget *tastiera()
{
    if (QWidget *p = QApplication::activePopupWidget())
        return p->focusWidget() ? p->focusWidget() : p;
    return QApplication::focusWidget();
}

void digita(const QString &testo)
{
    for (QChar c : testo)
        QTest::keyClicks(tastiera(), QString(c));
}

void tasto(Qt::Key k)
{
    QTest::keyClick(tastiera(), k);
}

QStringList voci(const QComboBox *c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

class Tastiera : public SettingsTest
{
protected:
    // The company the shop has already (set `nuova` for a first start).
    void apri(bool nuova = false)
    {
        if (nuova) {
            db.exec(QStringLiteral("DELETE FROM CONFIGURAZIONE"));
        } else {
            ctx.Azienda.Nome = QStringLiteral("Rossi");
            ctx.Azienda.PartitaIva = QStringLiteral("01234567890");
        }
        w = std::make_unique<frmConfigura>(ctx);
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        MsgBoxRecorder::instance().clear();
    }
    void scriviIn(QWidget *box, const QString &testo)
    {
        box->setFocus();
        QTest::keyClicks(box, testo);
    }
    QString campo(const char *colonna)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM CONFIGURAZIONE").arg(QLatin1String(colonna))).toString();
    }

    std::unique_ptr<frmConfigura> w;
};

TEST_F(Tastiera, NationListFollowsTheTypingAndClosesAfterAPick)
{
    apri();
    Controllo<QComboBox>(*w, "cbNazione")->setFocus();
    digita(QStringLiteral("ITAL"));
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbNazione")->currentText(), QStringLiteral("ITAL"));
    EXPECT_EQ(voci(Controllo<QComboBox>(*w, "cbNazione")), QStringList{"ITALIA (IT)"});
    EXPECT_TRUE(Controllo<QComboBox>(*w, "cbNazione")->view()->isVisible());

    // Taking letters back widens the list again.
    tasto(Qt::Key_Backspace);
    tasto(Qt::Key_Backspace);
    tasto(Qt::Key_Backspace);
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbNazione")->currentText(), QStringLiteral("I"));
    const QStringList conI = voci(Controllo<QComboBox>(*w, "cbNazione"));
    EXPECT_GT(conI.size(), 5);
    for (const QString &v : conI)
        EXPECT_TRUE(v.startsWith(QLatin1Char('I'))) << v.toStdString();

    digita(QStringLiteral("tal"));
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbNazione")->currentText(), QStringLiteral("Ital"));
    EXPECT_EQ(voci(Controllo<QComboBox>(*w, "cbNazione")), QStringList{"ITALIA (IT)"});

    // The arrow and Enter are the list's: they pick the entry, and the list
    // does not open again on the text it just gave.
    tasto(Qt::Key_Down);
    tasto(Qt::Key_Return);
    EXPECT_EQ(Controllo<QComboBox>(*w, "cbNazione")->currentText(), QStringLiteral("ITALIA (IT)"));
    EXPECT_FALSE(Controllo<QComboBox>(*w, "cbNazione")->view()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QString scelto = Controllo<QComboBox>(*w, "cbNazione")->currentText();
    EXPECT_EQ(SiglaNazione(scelto), QStringLiteral("IT"));

    EXPECT_TRUE(Controllo<vkMultiButton>(*w, "cmdConfermaAzienda")->Enabled());
    w->cmdConfermaAzienda_Click();
    EXPECT_EQ(impostazione("NAZIONE"), QStringLiteral("ITALIA (IT)"));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0) << MsgBoxRecorder::instance().texts().join('|').toStdString();
}

// A shop whose country list is gone keeps the nation it had and what the
// user types, and is told once, not at every key.
TEST_F(Tastiera, MissingCountryListKeepsTheNationAndIsToldOnce)
{
    ASSERT_TRUE(QFile::remove(QDir(TestEnv::programFolder()).filePath(QStringLiteral("paesi.csv"))));
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("NAZIONE"),
                QStringLiteral("ITALIA (IT)"));
    ctx.Azienda.Nome = QStringLiteral("Rossi");
    ctx.Azienda.PartitaIva = QStringLiteral("01234567890");
    frmConfigura f(ctx);
    EXPECT_EQ(Controllo<QComboBox>(f, "cbNazione")->currentText(), QStringLiteral("ITALIA (IT)"));
    EXPECT_EQ(MsgBoxRecorder::instance().texts(),
              QStringList{"Errore 53: File non trovato - Procedura FillNazioni di Modulo modGlobal"});

    f.show();
    QApplication::setActiveWindow(&f);
    Controllo<QComboBox>(f, "cbNazione")->setFocus();
    Controllo<QComboBox>(f, "cbNazione")->lineEdit()->end(false);
    digita(QStringLiteral(" X"));
    tasto(Qt::Key_Backspace);
    EXPECT_EQ(Controllo<QComboBox>(f, "cbNazione")->currentText(), QStringLiteral("ITALIA (IT) "));
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    f.cmdConfermaAzienda_Click();
    EXPECT_EQ(impostazione("NAZIONE"), QStringLiteral("ITALIA (IT) "));
}

// Leaving with company data typed but not confirmed asks first; at the first
// start the program would otherwise end with the typing lost.
TEST_F(Tastiera, LeavingWithUnsavedCompanyDataAsks)
{
    struct Caso {
        const char *nome;
        int risposta;        // to the question
        bool esc;            // leave with Escape instead of the exit button
        bool chiusa;         // the window closed
        bool salvata;        // the record was stored
    };
    const Caso casi[] = {
        {"yes", MsgBoxAnswer::kYes, false, true, true},
        {"no", MsgBoxAnswer::kNo, false, true, false},
        {"cancel", MsgBoxAnswer::kCancel, false, false, false},
        {"escape, yes", MsgBoxAnswer::kYes, true, true, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("NAZIONE"),
                    QStringLiteral("ITALIA (IT)"));
        apri(true);
        scriviIn(Controllo<QLineEdit>(*w, "txAz_Nome"), QStringLiteral("Ferramenta Rossi"));
        scriviIn(Controllo<QLineEdit>(*w, "txAz_PIVA"), QStringLiteral("01234567890"));
        MsgBoxRecorder::instance().queue(c.risposta);
        if (c.esc)
            QTest::keyClick(Controllo<QLineEdit>(*w, "txAz_PIVA"), Qt::Key_Escape);
        else
            QTest::mouseClick(Controllo<vkMultiButton>(*w, "cmdEsci"), Qt::LeftButton);

        ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
        const MsgBoxRequest &domanda = MsgBoxRecorder::instance().last();
        EXPECT_EQ(domanda.buttonSet, MsgBoxStyle::kYesNoCancel);
        EXPECT_EQ(domanda.icon, MsgBoxStyle::kQuestion);
        EXPECT_EQ(domanda.title, QStringLiteral("Quindaro"));
        EXPECT_TRUE(domanda.text.contains(QStringLiteral("non salvati"))) << domanda.text.toStdString();
        EXPECT_EQ(w->isVisible(), !c.chiusa);
        EXPECT_EQ(db.count(QStringLiteral("CONFIGURAZIONE")), c.salvata ? 1 : 0);
        EXPECT_EQ(ctx.Azienda.Nome, c.salvata ? QStringLiteral("Ferramenta Rossi") : QString());
        if (c.salvata) {
            EXPECT_EQ(campo("AZ_PARTIVA"), QStringLiteral("01234567890"));
        }
        if (!c.chiusa) {
            EXPECT_EQ(Controllo<QLineEdit>(*w, "txAz_Nome")->text(), QStringLiteral("Ferramenta Rossi"));
        }
        w.reset();
        ctx.Azienda.Nome.clear();
        ctx.Azienda.PartitaIva.clear();
    }
}

TEST_F(Tastiera, SavingOnLeavingThatIsRefusedKeepsTheWindowOpen)
{
    apri(true);   // no nation yet
    scriviIn(Controllo<QLineEdit>(*w, "txAz_Nome"), QStringLiteral("Ferramenta Rossi"));
    scriviIn(Controllo<QLineEdit>(*w, "txAz_PIVA"), QStringLiteral("01234567890"));
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    QTest::mouseClick(Controllo<vkMultiButton>(*w, "cmdEsci"), Qt::LeftButton);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 2);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, testo("INSERIRENAZIONE"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(db.count(QStringLiteral("CONFIGURAZIONE")), 0);

    // With the nation typed, leaving saves and closes.
    Controllo<QComboBox>(*w, "cbNazione")->setFocus();
    digita(QStringLiteral("ital"));
    tasto(Qt::Key_Down);
    tasto(Qt::Key_Return);
    MsgBoxRecorder::instance().clear();
    MsgBoxRecorder::instance().queue(MsgBoxAnswer::kYes);
    QTest::mouseClick(Controllo<vkMultiButton>(*w, "cmdEsci"), Qt::LeftButton);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(campo("AZ_Nome"), QStringLiteral("Ferramenta Rossi"));
    EXPECT_EQ(impostazione("NAZIONE"), QStringLiteral("ITALIA (IT)"));

    // Nothing changed: no question.
    apri();
    MsgBoxRecorder::instance().clear();
    QTest::mouseClick(Controllo<vkMultiButton>(*w, "cmdEsci"), Qt::LeftButton);
    EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
    EXPECT_FALSE(w->isVisible());
}

// Passing through the lists with Tab is no change; a real one is.
TEST_F(Tastiera, OnlyAChangeEnablesTheConfirmButtons)
{
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("NAZIONE"),
                QStringLiteral("ITALIA (IT)"));
    apri();
    // Through the company block and its nation, then the whole defaults panel.
    Controllo<QLineEdit>(*w, "txAz_Nome")->setFocus();
    for (int i = 0; i < 14; ++i)
        tasto(Qt::Key_Tab);
    Controllo<QLineEdit>(*w, "txLogoPath")->setFocus();
    for (QWidget *f = nullptr; f != Controllo<vkMultiButton>(*w, "cmdEsci");) {
        tasto(Qt::Key_Tab);
        ASSERT_NE(f, QApplication::focusWidget());
        f = QApplication::focusWidget();
    }
    EXPECT_FALSE(Controllo<vkMultiButton>(*w, "cmdConfermaAzienda")->Enabled());
    EXPECT_FALSE(Controllo<vkMultiButton>(*w, "cmdConfermaDefault")->Enabled());

    Controllo<QComboBox>(*w, "cbTrasportoDef")->setFocus();
    tasto(Qt::Key_End);
    digita(QStringLiteral("X"));
    EXPECT_TRUE(Controllo<vkMultiButton>(*w, "cmdConfermaDefault")->Enabled());
    w->cmdConfermaDefault_Click();
    EXPECT_FALSE(Controllo<vkMultiButton>(*w, "cmdConfermaDefault")->Enabled());
    Controllo<QComboBox>(*w, "cbDefaultIvaExtra")->setFocus();
    tasto(Qt::Key_Down);
    EXPECT_TRUE(Controllo<vkMultiButton>(*w, "cmdConfermaDefault")->Enabled());

    Controllo<QComboBox>(*w, "cbNazione")->setFocus();
    tasto(Qt::Key_Backspace);
    EXPECT_TRUE(Controllo<vkMultiButton>(*w, "cmdConfermaAzienda")->Enabled());
}

// What a cell or box shows after an edit is what was stored; a rate is a
// percentage.
TEST_F(Tastiera, CellsAndBoxesShowWhatIsStored)
{
    SaveSetting(QStringLiteral("QUINDARO"), QStringLiteral("DEFAULT"), QStringLiteral("NAZIONE"),
                QStringLiteral("ITALIA (IT)"));
    apri();
    iGrid *g = Controllo<iGrid>(*w, "iGridIva");
    int r22 = 0;
    for (int r = 1; r <= g->RowCount(); ++r)
        if (g->CellValue(r, ColonneIva::kCodice).toString() == QLatin1String("22"))
            r22 = r;
    ASSERT_GT(r22, 0);
    const QStringList voci0 = voci(Controllo<QComboBox>(*w, "cbIVADef"));
    auto valore = [&](const char *colonna) {
        return db.scalar(QStringLiteral("SELECT %1 FROM IVA WHERE IV_CODICE='22'").arg(QLatin1String(colonna)));
    };

    struct Caso {
        const char *colonna, *digitato;
        const char *mostrato;    // the cell afterwards
        double memorizzato;      // the column afterwards
        bool rifiutato;
    };
    const Caso casi[] = {
        {ColonneIva::kAliquota, "abc", "22,00", 22, false},   // letters never reach a rate
        {ColonneIva::kAliquota, "150", "22,00", 22, true},
        {ColonneIva::kAliquota, "-4", "22,00", 22, true},
        {ColonneIva::kAliquota, "100", "100,00", 100, false},
        {ColonneIva::kAliquota, "22,5", "22,50", 22.5, false},
        {ColonneIva::kReparto, "x", "0", 0, false},
        {ColonneIva::kReparto, "3", "3", 3, false},
        {ColonneIva::kReparto, "2,6", "3", 3, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.colonna) + " " + c.digitato);
        MsgBoxRecorder::instance().clear();
        g->SetFocus();
        g->SetCurCell(r22, c.colonna);
        digita(QLatin1String(c.digitato));
        tasto(Qt::Key_Return);
        g->CancelEdit();   // the next cell's editor, opened by the move on
        EXPECT_EQ(g->CellText(r22, c.colonna), QLatin1String(c.mostrato));
        EXPECT_DOUBLE_EQ(valore(c.colonna == ColonneIva::kAliquota ? "IV_ALIQUOTA" : "IV_REPARTO").toDouble(),
                         c.memorizzato);
        if (c.rifiutato) {
            ASSERT_EQ(MsgBoxRecorder::instance().count(), 1);
            EXPECT_EQ(MsgBoxRecorder::instance().last().text, QString::fromUtf8(kAliquotaFuoriLimiti));
        } else {
            EXPECT_EQ(MsgBoxRecorder::instance().count(), 0);
        }
    }
    // A refused rate is never offered as a default.
    EXPECT_EQ(voci(Controllo<QComboBox>(*w, "cbIVADef")), voci0);

    // The share capital box shows the amount the record took.
    struct Capitale { const char *digitato, *mostrato; double memorizzato; };
    const Capitale capitali[] = {{"abc", "", 0}, {"10.000", "10,00", 10}, {"1.000,5", "1000,50", 1000.5}};
    for (const Capitale &c : capitali) {
        SCOPED_TRACE(c.digitato);
        Controllo<QLineEdit>(*w, "txCapitaleSociale")->clear();
        scriviIn(Controllo<QLineEdit>(*w, "txCapitaleSociale"), QLatin1String(c.digitato));
        w->cmdConfermaAzienda_Click();
        EXPECT_EQ(Controllo<QLineEdit>(*w, "txCapitaleSociale")->text(), QLatin1String(c.mostrato));
        EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT AZ_CAPITALESOC FROM CONFIGURAZIONE")).toDouble(),
                         c.memorizzato);
        EXPECT_FALSE(Controllo<vkMultiButton>(*w, "cmdConfermaAzienda")->Enabled());
    }
}

// The descriptions a clerk tells the codes by stay whole; a legal note wider
// than the grid gives way, and the nature keeps at least its header, in
// reach of the sideways scroll when the grid is too narrow for all.
TEST_F(Tastiera, VatDescriptionsStayWholeAndALongNoteGivesWay)
{
    const QString nota = QStringLiteral("Operazione non soggetta ad IVA ai sensi dell'articolo 7-ter del decreto "
                                        "del Presidente della Repubblica 26 ottobre 1972, n. 633");
    db.exec(QStringLiteral("UPDATE IVA SET IV_NOTE=? WHERE IV_CODICE='10'"), {nota});
    apri();
    iGrid *g = Controllo<iGrid>(*w, "iGridIva");
    const QHeaderView *h = g->view()->horizontalHeader();
    const QFontMetrics celle(g->view()->font());
    for (int r = 1; r <= g->RowCount(); ++r) {
        const QString d = g->CellText(r, ColonneIva::kDescrizione);
        SCOPED_TRACE(d.toStdString());
        EXPECT_GT(g->ColWidth(ColonneIva::kDescrizione), celle.horizontalAdvance(d));
        EXPECT_GE(g->ColWidth(ColonneIva::kCodice), celle.horizontalAdvance(g->CellText(r, ColonneIva::kCodice)));
    }
    EXPECT_LT(g->ColWidth(ColonneIva::kNote), celle.horizontalAdvance(nota));
    const int natura = g->ColIndex(QLatin1String(ColonneIva::kNatura));
    EXPECT_GE(g->ColWidth(natura), QFontMetrics(h->font()).horizontalAdvance(QStringLiteral("natura IVA")));

    // Scrolled to its end the grid shows the nature whole.
    QScrollBar *lato = g->view()->horizontalScrollBar();
    lato->setValue(lato->maximum());
    QApplication::processEvents();
    const int spazio = g->view()->viewport()->width();
    EXPECT_LE(h->sectionViewportPosition(natura - 1) + h->sectionSize(natura - 1), spazio);
    EXPECT_GE(h->sectionViewportPosition(natura - 1), 0);
}

} // namespace
