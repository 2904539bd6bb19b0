// The RCH Onda driver (model 22) against the fake printer in its frame form
// on a pseudo-terminal, through the facade: rows sent at once, the RT mode
// learnt at the opening, its payments, voids and the members it lacks.
#include "RchProva.h"
#include "fiscal/drivers/rch/PrintfFrame.h"
#include "fiscal/drivers/rch/RCH_ONDA.h"

namespace {

// The date shows in the frames as day, month and two-digit year, so this one is expected as
// 011226.
const QDateTime kData(QDate(2026, 12, 1), QTime(9, 30));

class RchOnda : public RchProva
{
protected:
    // The cast is to a reference, so it throws if the facade made any driver other than the
    // Onda's; it gives the tests GetSerialNo and Imp, which they read on the concrete class.
    RCH_ONDA &onda() { return dynamic_cast<RCH_ONDA &>(drv()); }
};

} // namespace

TEST_F(RchOnda, FramesSerialNumberAndSettings)
{
    Avvia(RCH_ONDA::kModello, "EXTEND_TOTAL=15\r\nGET_DATI_RT=1.0\r\n");
    // Avvia took these two frames from the fake before returning, so the fake's list is empty when
    // the next question is asked.
    EXPECT_EQ(iniziali, QStringList({"=K", "<</?m"}));
    ASSERT_EQ(stampante->frameErrati, 0);
    EXPECT_EQ(onda().GetSerialNo(), QString::fromLatin1(FakePrintf::kMatricola)) << "taken as the printer gives it";
    // The whole frame is compared byte by byte, so the blank of the Onda form, the length, the
    // check and the sequence digit 3 are all pinned, not only the text.
    EXPECT_EQ(stampante->comandi.back().frame, rchprintf::Frame(rchprintf::FormaFrame::Onda, '<', "</?m", 3));
    // The 15 in the settings comes back as 9, and the 1.0 on the next line is read as true.
    EXPECT_EQ(onda().Imp().EXTEND_TOTAL, 9);
    EXPECT_TRUE(onda().Imp().GET_DATI_RT);
    EXPECT_EQ(stato().MaxTextLen, 20) << "the facade leaves this model's line length alone";
}

TEST_F(RchOnda, AReceiptSendsEveryRowAtOnce)
{
    Avvia(RCH_ONDA::kModello);
    // With rt off the fake answers 000 to the RT question, so ModoRT stays false and the code ABC
    // is not sent.
    stampante->rt = false;
    EXPECT_EQ(reg->InviaAperturaScontrino(1, QStringLiteral("ABC")), 0);
    EXPECT_FALSE(stato().ModoRT);
    EXPECT_EQ(reg->InviaRiga(2, Currency::fromDouble(1.5), 2, QStringLiteral("Pane"), Currency(), 10), 0);
    EXPECT_EQ(reg->InviaRiga(-1, Currency::fromUnits(1), 1, QStringLiteral("Reso"), Currency::fromDouble(0.2), 0), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromDouble(12.5), QStringLiteral("C"), 0), 0);
    // A payment of zero sends the key without an amount, and =S goes only before the first of the
    // two payments.
    EXPECT_EQ(reg->InviaTotale(Currency(), QStringLiteral("R"), 0), 0);
    EXPECT_EQ(reg->InviaChiusuraScontrino(1), 0);
    EXPECT_EQ(prendi(), QStringList({"=C1", "<</?i/*3", "=R2/$150/*2/(PANE)", "=%/*10.00", "=r", "=R1/$100/*-1/(RESO)",
                                     "=V/*20", "=S", "=T1/$1250", "=T4"}))
        << "the close sends nothing";

    // In RT mode: learnt once, then the lottery code.
    stampante->rt = true;
    // The 000 of the first receipt was not kept as final, so this opening asks again; once the
    // answer is 001 the third opening no longer asks. The code is put in capitals and made exactly
    // eight characters: abc is padded with five blanks, ABCDEFGHIJ loses its last two.
    EXPECT_EQ(reg->InviaAperturaScontrino(2, QStringLiteral("abc")), 0);
    EXPECT_EQ(reg->InviaAperturaScontrino(3, QStringLiteral("ABCDEFGHIJ")), 0);
    EXPECT_TRUE(stato().ModoRT);
    EXPECT_EQ(prendi(), QStringList({"=C1", "<</?i/*3", "=\"/?L/$1/(ABC     )", "=C1", "=\"/?L/$1/(ABCDEFGH)"}));
}

// A printer that does not answer the RT question must not cost the receipt
// its first row.
TEST_F(RchOnda, AnUnansweredRtQuestionLosesNoRow)
{
    Avvia(RCH_ONDA::kModello);
    // The queued moves are used in order: the first answers =C1, the second leaves the RT question
    // without even an ACK, so the driver has to run out its window.
    stampante->accoda(MossaPrintf::Risposta(FakePrintf::kOk));
    stampante->accoda(MossaPrintf::Silenzio());
    EXPECT_EQ(reg->InviaAperturaScontrino(1, QString()), 0);
    EXPECT_EQ(reg->InviaRiga(1, Currency::fromUnits(2), 1, QStringLiteral("Primo"), Currency(), 0), 0);
    EXPECT_EQ(prendi(), QStringList({"=C1", "<</?i/*3", "=R1/$200/(PRIMO)"}));
}

TEST_F(RchOnda, PaymentKindsByItsOwnTable)
{
    Avvia(RCH_ONDA::kModello);
    struct Caso { const char *tipo; int num; const char *dati; };
    // The letters have fixed keys, with B and R sharing T4, while CM, TR and SP take the key from
    // the number. That number is held to 9, so CM 12 pays on T9. No row comes before these
    // payments, so no =S goes ahead of them.
    const Caso casi[] = {
        {"C", 0, "=T1/$100"}, {"N", 0, "=T2/$100"},  {"B", 0, "=T4/$100"},  {"A", 0, "=T3/$100"},
        {"R", 0, "=T4/$100"}, {"CM", 7, "=T7/$100"}, {"CM", 12, "=T9/$100"}, {"TR", 2, "=T2/$100"},
        {"SP", 1, "=T1/$100"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.num));
        EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(1), QString::fromLatin1(c.tipo), c.num), 0);
        // prendi empties the fake's list, so each case is compared with its own frame alone.
        EXPECT_EQ(prendi(), QStringList({c.dati}));
    }
}

TEST_F(RchOnda, VoidsReturnsClosingAndWhatItLacks)
{
    Avvia(RCH_ONDA::kModello);
    const QString altra = QStringLiteral("99XY000111");
    // This call goes straight to the driver while ModoRT is not yet set, and is refused without a
    // frame; the emptiness check below covers it together with the two refusals for another
    // printer's number.
    EXPECT_EQ(drv().AnnullaDocumento(kData, 12, 345, Currency(), QString(), QString()), StatoEcr::DocumentoNonTrovato);
    // Set by hand because no receipt is opened here, so the RT question does not appear among the
    // expected frames.
    stato().ModoRT = true;
    EXPECT_EQ(reg->AnnullaDocumento(kData, 12, 345, Currency(), altra, QString()), StatoEcr::NonSupportato);
    EXPECT_EQ(reg->InviaAperturaPraticaReso(kData, 7, 345, altra, QString()), StatoEcr::DocumentoNonTrovato);
    EXPECT_TRUE(prendi().isEmpty());
    // The printer's own number lets the void through, and success is reported by a code of its
    // own, not by 0. The third argument goes in the brackets and the second after them: 12 and 345
    // become [345/]12.
    EXPECT_EQ(reg->AnnullaDocumento(kData, 12, 345, Currency(), QString::fromLatin1(FakePrintf::kMatricola), QString()),
              StatoEcr::AnnulloStessaStampante);
    // An empty serial number is accepted too, and =C1 goes before the return itself.
    EXPECT_EQ(reg->InviaAperturaPraticaReso(kData, 7, 345, QString(), QString()), 0);
    EXPECT_EQ(reg->InviaTotale(Currency::fromUnits(2), QStringLiteral("C"), 0), 0);
    EXPECT_EQ(reg->InviaChiusuraFiscale(), 0);
    EXPECT_EQ(reg->InviaAperturaCassetto(), 0);
    EXPECT_EQ(prendi(), QStringList({"=k/&011226/[345/]12", "=C1", "=r/&011226/[345/]7", "=T1/$200", "=C3", "=C10",
                                     "=C1", "=C86"}))
        << "the payment after a return carries its amount; the closing leaves the key at Z";

    // These go to the driver without the facade, so the codes and the exception are the driver's
    // own answers; the final check shows that none of them reached the printer.
    EXPECT_EQ(drv().InviaAperturaScontrinoNF(1), StatoEcr::NonSupportato);
    EXPECT_EQ(drv().StampaDGFE(0, kData, kData, 0, 0), StatoEcr::NonSupportato);
    EXPECT_EQ(drv().RistampaScontrino(kData, 1), StatoEcr::NonSupportato);
    EXPECT_EQ(drv().InviaBarcodeEx(QStringLiteral("EAN13"), 10, true, QStringLiteral("1")), StatoEcr::NonSupportato);
    EXPECT_THROW(drv().InviaRigaOmaggio(), MembroNonSupportato);
    EXPECT_EQ(reg->BuonoMonouso(Currency::fromUnits(1)), StatoEcr::NonSupportato);
    EXPECT_EQ(MsgBoxRecorder::instance().last().text, QStringLiteral("Buono Monouso: funzione non supportata!"));
    EXPECT_EQ(reg->AnnullaDocumentoSpeciale(kData, QStringLiteral("POS"), QString()), StatoEcr::NonSupportato);
    EXPECT_TRUE(prendi().isEmpty());
}
