// The waiting window of the table locks: shown while LockTables retries,
// with the one button that gives up the wait.
#pragma once

#include <QWidget>

class Label_Bexa;
class vkMultiButton;

class frmLocked : public QWidget
{
    Q_OBJECT
public:
    explicit frmLocked(QWidget *parent = nullptr);

    void SetLingua();
    // Set once the user asked to stop waiting.
    bool annullato() const { return m_annulla; }
    // Unloads the window at the end of LockTables.
    void chiudi();

protected:
    // Closing the window is the same as pressing cmdAnnulla: the window goes
    // when LockTables ends, never under it.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void cmdAnnulla_Click();

private:
    Label_Bexa *Msg = nullptr;
    vkMultiButton *cmdAnnulla = nullptr;

    bool m_annulla = false;
    bool m_chiusuraConsentita = false;
};
