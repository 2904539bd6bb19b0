// The electronic-invoice control: it holds one invoice model, has it
// validated, gives it the next file progressive and writes it as one FatturaPA
// XML file in the electronic-documents folder of the data folder.
//
// The control itself has no widgets: its visible side (the five pages and the
// error grid) is a FeControlView that the host form attaches, and the checks
// that run before a file is written are installed once by the program through
// SetCheckErrorsHandler. The rows of the error grid and the current page are
// kept here as plain data, so the whole run can be driven and inspected
// without a window.
#pragma once

#include "einvoice/DataErrors.h"
#include "einvoice/FatturaElettronicaBody.h"
#include "einvoice/FatturaElettronicaHeader.h"

#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class vkpFatturaElettronica;

// What the pages of the control do when the control changes. Implemented by
// the viewer; every call comes from the control.
class FeControlView
{
public:
    virtual ~FeControlView() = default;
    // The set-up's part on the pages: refill the two combo boxes and rebuild
    // the five grids with their columns (every row, error rows too, gone).
    virtual void SetUpPages(vkpFatturaElettronica &fe) = 0;
    // The error grid lost all its rows / got one more row at its end.
    virtual void ErrorGridCleared() = 0;
    virtual void ErrorGridRowAdded(const QString &campo, const QString &descrizione) = 0;
    // The tab control must show `page` (0 supplier ... 4 errors).
    virtual void ShowPage(int page) = 0;
    // Shows the model on the pages.
    virtual void UpdateInterface(vkpFatturaElettronica &fe) = 0;
};

class vkpFatturaElettronica
{
public:
    // Pages of the tab control.
    enum Pagina { PaginaAzienda = 0, PaginaCliente = 1, PaginaDocumento = 2, PaginaPagamento = 3, PaginaErrori = 4 };

    // One row of the error grid (columns "CAMPO" and "DESCRIZIONE").
    struct ErrorRow
    {
        QString Campo;
        QString Descrizione;
    };

    // The validation: True when it found errors. It is expected to replace
    // Errors, clear the error grid and add one grid row per error.
    using CheckErrorsHandler = std::function<bool(vkpFatturaElettronica &)>;

    // Runs the set-up (see Clear) without a view. The code tables and the
    // progressive are read in `dati`, the data folder ("" for the
    // platform's data folder).
    explicit vkpFatturaElettronica(const QString &dati = QString());
    ~vkpFatturaElettronica();
    vkpFatturaElettronica(const vkpFatturaElettronica &) = delete;
    vkpFatturaElettronica &operator=(const vkpFatturaElettronica &) = delete;

    // The model and the errors of the last validation. Callers may replace
    // them (or store nothing); the writer then stops with a run-time error
    // instead of reading through a missing object.
    std::shared_ptr<::FatturaElettronicaHeader> FatturaElettronicaHeader() const { return m_header; }
    void setFatturaElettronicaHeader(std::shared_ptr<::FatturaElettronicaHeader> h) { m_header = std::move(h); }
    std::shared_ptr<::FatturaElettronicaBody> FatturaElettronicaBody() const { return m_body; }
    void setFatturaElettronicaBody(std::shared_ptr<::FatturaElettronicaBody> b) { m_body = std::move(b); }
    std::shared_ptr<DataErrors> Errors() const { return m_errors; }
    void setErrors(std::shared_ptr<DataErrors> e) { m_errors = std::move(e); }

    // Output folder. Stored with a trailing separator ("\" counts as one and
    // becomes "/"); an empty text stays empty, and CreateXML refuses it.
    QString XMLPath() const { return m_xmlPath; }
    void setXMLPath(const QString &folder);

    // Name of the last file written, without folder and ".xml"; "" before the
    // first write and after a failed CreateXML.
    QString LastXMLFileName() const { return m_lastXmlFileName; }

    // The set-up again: code tables rebuilt, a new empty model and error
    // list, XMLPath the program folder, the pages set up and the error grid
    // emptied. LastXMLFileName stays.
    void Clear();

    // Validates, takes the next progressive and writes the file. True when
    // the file is on disk, complete, under LastXMLFileName. The wait for
    // another workstation's lock lets events run; a call made meanwhile
    // returns False at once and changes nothing.
    //
    // A run that writes no file (errors found, the progressive refused, a
    // run-time error) ends by handing the control to its viewer handler,
    // which the host window installs: the pages are filled and the window
    // shown modally on the error page before CreateXML returns False. The
    // caller therefore neither fills nor shows the pages again.
    bool CreateXML();

    // What CreateXML does with a run that wrote no file; none by default (a
    // control without a host window only reports). Returns the previous one.
    using ViewerHandler = std::function<void(vkpFatturaElettronica &)>;
    ViewerHandler setViewerHandler(ViewerHandler handler);

    // The validation through the installed handler. An error inside it, or
    // no handler at all, counts as errors found: nothing unchecked is written.
    bool CheckErrors();

    // Shows the model on the pages (nothing without a view).
    void UpdateInterface();

    static QString FormatDenaro(double Value, int Decimals);
    static QString CleanForXML(const QString &text);

    // The error grid and the tab control, as data.
    const QVector<ErrorRow> &ErrorGridRows() const { return m_errorRows; }
    void ClearErrorGrid();
    void AddErrorGridRow(const QString &campo, const QString &descrizione);
    int CurrentPage() const { return m_currentPage; }
    void ShowPage(int page);

    // The pages; not owned, may be null (the hidden control while issuing).
    void setView(FeControlView *view) { m_view = view; }
    FeControlView *view() const { return m_view; }

    // The program installs the validation once; tests may install their own.
    // Returns the previous handler.
    static CheckErrorsHandler SetCheckErrorsHandler(CheckErrorsHandler handler);

private:
    QString cartellaDati() const;
    void setUp();
    bool createXmlTrapped();
    bool createXml();
    void refuse(const QString &descrizione);

    QString m_cartellaDati;
    std::shared_ptr<::FatturaElettronicaHeader> m_header;
    std::shared_ptr<::FatturaElettronicaBody> m_body;
    std::shared_ptr<DataErrors> m_errors;
    QString m_xmlPath;
    QString m_lastXmlFileName;
    QString m_xmlBuffer;
    QString m_step;                     // step name for the run-time error message
    QVector<ErrorRow> m_errorRows;
    int m_currentPage = PaginaErrori;
    FeControlView *m_view = nullptr;
    ViewerHandler m_viewerHandler;
    bool m_inCreateXml = false;
};

// Section and keys of the progressive in the data folder's settings file.
inline constexpr const char *kFileIniFE = "Quindaro.ini";
inline constexpr const char *kSezioneFE = "FATTURAELETTRONICA";
inline constexpr const char *kChiaveNumLocked = "NUMLOCKED";
inline constexpr const char *kChiaveLastNumeratore = "LASTNUMERATORE";
// Who set NUMLOCKED to "Y": "<COMPUTER>:<process number>", written in the
// same save. Older programs neither write nor read it.
inline constexpr const char *kChiaveNumLockedDa = "NUMLOCKEDBY";
inline constexpr const char *kPrimoNumeratore = "E0000";
// The cooperative lock file beside the settings file, held around
// read-increment-write of the progressive. Every run of this program that
// sets NUMLOCKED holds it; so once a run holds it, a "Y" under the mark of a
// run that no longer holds it was left by a crash and is cleared.
inline constexpr const char *kFileLockFE = "FATTURAELETTRONICA.lock";
// Folder of the invoice files in the data folder, and its folder of replaced files.
inline constexpr const char *kCartellaFE = "DOCUMENTIELETTRONICI";
inline constexpr const char *kCartellaSostituiti = "SOSTITUITI";
// The longest wait for another workstation's lock, in milliseconds.
inline constexpr int kAttesaLockMs = 10000;

// Texts of the refusal rows that CreateXML adds to the error grid.
inline constexpr const char *kCampoCreaXML = "CREA XML";
inline constexpr const char *kNumeratoreBloccato = "NUMERATORE FATTURE ELETTRONICHE BLOCCATO";
inline constexpr const char *kCartellaNonValida = "CARTELLA FATTURE ELETTRONICHE NON VALIDA";
inline constexpr const char *kNomeFileNonValido = "NOME FILE FATTURA ELETTRONICA NON VALIDO";

// The progressive after `progressivo`: a fixed-length counter in base 36
// (digits then upper-case letters); the last character always increases and
// a carry past the first character is dropped, so "ZZZZZ" wraps to "00000".
// Lower-case letters count as their capitals; an empty text counts as
// "E0000". Any other character throws AppError: a damaged counter must not
// hand out numbers by guesswork.
QString NextProgressivo(const QString &progressivo);

// The data folder's electronic-documents folder, with a trailing separator:
// what the issuing code gives XMLPath.
QString CartellaDocumentiElettronici(const QString &dataFolder);

// Moves the earlier file `fileName` (bare, without ".xml") of `xmlFolder`
// into its subfolder SOSTITUITI, creating it when needed. Nothing is deleted
// or overwritten: when SOSTITUITI already holds that name, the moved file
// gets "_1", "_2" ... before ".xml". True when there was nothing to move or
// the move succeeded.
bool SpostaInSostituiti(const QString &xmlFolder, const QString &fileName);
