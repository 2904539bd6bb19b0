// What the tests of the printer set-up window share: the owner of the facade
// the window replaces, and a model and a port chosen as the user does.
#pragma once

#include "data/AppContext.h"
#include "fiscal/Fiskora.h"
#include "fiscal/frmConfiguraRDC.h"
#include "support/Controlli.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>

// Keeps the facade the window makes and points the context at it, as the
// main window does; the context forgets it when the owner goes.
class Titolare : public TitolareFacciata
{
public:
    explicit Titolare(AppContext &ctx) : m_ctx(ctx) {}
    ~Titolare() override { m_ctx.reg = nullptr; }
    void SostituisciFacciata(std::unique_ptr<Fiskora> nuova) override
    {
        m_facciata = std::move(nuova);
        m_ctx.reg = m_facciata.get();
    }

private:
    AppContext &m_ctx;
    std::unique_ptr<Fiskora> m_facciata;
};

// Picks the model listed as `modello`, then the port COM<porta>, each
// followed by its click; fails, naming which, when either is not offered.
inline ::testing::AssertionResult ScegliModelloEPorta(frmConfiguraRDC &w, const QString &modello, int porta)
{
    QComboBox *modelli = Controllo<QComboBox>(w, "lstModelli");
    QComboBox *porte = Controllo<QComboBox>(w, "lstCom");
    const int m = modelli->findText(modello);
    if (m < 0)
        return ::testing::AssertionFailure() << "the model " << modello.toStdString() << " is not listed";
    modelli->setCurrentIndex(m);
    w.lstModelli_Click();
    const int p = porte->findText(QStringLiteral("COM%1").arg(porta));
    if (p < 0)
        return ::testing::AssertionFailure() << "the port COM" << porta << " bound to the fake's device is not offered";
    porte->setCurrentIndex(p);
    w.lstCom_Click();
    return ::testing::AssertionSuccess();
}
