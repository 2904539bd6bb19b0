// A shop for the document-window tests: the customer register's shop (the
// shipped language, country and province files, the template database at the
// current schema) with a window opened on it as the toolbar opens one.
#pragma once

#include "documents/frmFatturazione.h"
#include "registers/ClientiFixture.h"
#include "support/Controlli.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

class FatturazioneTest : public ClientiTest
{
protected:
    void SetUp() override
    {
        ClientiTest::SetUp();
        // The proposals start-up loads: the ordinary rate for new rows.
        ctx.Proposte.DefaultCodIva = QStringLiteral("22");
        ctx.Proposte.DefaultCodIvaIntra = QStringLiteral("41");
        ctx.Proposte.DefaultCodIvaExtra = QStringLiteral("08");
        ctx.Proposte.DefaultPagamento = QStringLiteral("RIMESSA DIRETTA");
    }
    void TearDown() override
    {
        w.reset();
        ClientiTest::TearDown();
    }

    // A new document, shown and active, as the toolbar's button leaves it.
    void apriNuovo()
    {
        w = std::make_unique<frmFatturazione>(ctx);
        w->resize(1000, 700);
        w->NuovoDocumento(false);
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::qWait(20);
    }
    // A stored document opened as the main window's command opens it.
    void apriMemorizzato(qint64 id)
    {
        w = std::make_unique<frmFatturazione>(ctx);
        w->resize(1000, 700);
        w->show();
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        w->LoadingData = true;
        w->ApriDocumento(id, false);
        QTest::qWait(20);
    }

    // A new immediate invoice to a stored Italian customer, without its
    // electronic invoice; answers the customer's id.
    qint64 nuovaFatturaARossi()
    {
        const qint64 cli =
            cliente(QStringLiteral("CLI_RAGSOC, CLI_INDIRIZZO, CLI_CITTA, CLI_PARTIVA, CLI_ISCLI, CLI_NAZIONE"),
                    {QStringLiteral("Rossi Anna"), QStringLiteral("Via Po 1"), QStringLiteral("Torino"),
                     QStringLiteral("01234567890"), 1, QStringLiteral("IT")});
        apriNuovo();
        scegliTipo(QStringLiteral("FATTURA IMMEDIATA"));
        QComboBox *nome = lista("cbRagSoc");
        nome->setCurrentIndex(nome->findData(qint32(cli)));
        c<QCheckBox>("ckFatEle")->setChecked(false);
        return cli;
    }

    template <class T> T *c(const char *nome) { return Controllo<T>(*w, nome); }
    QLineEdit *box(const char *nome) { return c<QLineEdit>(nome); }
    QComboBox *lista(const char *nome) { return c<QComboBox>(nome); }
    bool visibile(const char *nome) { return !c<QWidget>(nome)->isHidden(); }

    // Types into a box as the user does, replacing what it held.
    void digita(QWidget *casella, const QString &testo)
    {
        casella->setFocus(Qt::MouseFocusReason);
        QTest::qWait(5);
        if (auto *l = qobject_cast<QLineEdit *>(casella))
            l->selectAll();
        QTest::keyClicks(casella, testo);
    }
    void scegliTipo(const QString &descrizione)
    {
        QComboBox *l = lista("cbTipoDoc");
        const int i = l->findText(descrizione);
        ASSERT_GE(i, 0) << descrizione.toStdString();
        l->setCurrentIndex(i);
    }

    // A stored head with the columns given; answers its TD_ID.
    qint64 testata(const QString &colonne, const QVariantList &valori)
    {
        QStringList segni;
        for (int i = 0; i < valori.size(); ++i)
            segni << QStringLiteral("?");
        db.exec(QStringLiteral("INSERT INTO TESDOC (%1) VALUES (%2)").arg(colonne, segni.join(QLatin1Char(','))), valori);
        return db.scalar(QStringLiteral("SELECT max(TD_ID) FROM TESDOC")).toLongLong();
    }
    void riga(qint64 doc, int numero, const QString &codice, const QString &descrizione, const QString &codIva,
              double quantita, double prezzo, double totale)
    {
        db.exec(QStringLiteral("INSERT INTO RIGDOC (RD_TD_ID, RD_NUMRIG, RD_CODART, RD_DESART, RD_CODIVA, RD_QUAART, "
                               "RD_PREZZO, RD_SCONTO, RD_TOTALE) VALUES (?,?,?,?,?,?,?,0,?)"),
                {doc, numero, codice, descrizione, codIva, quantita, prezzo, totale});
    }

    std::unique_ptr<frmFatturazione> w;
};
