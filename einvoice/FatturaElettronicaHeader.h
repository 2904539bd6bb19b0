// The header of the electronic invoice: transmission data, the seller
// (cedente/prestatore) and the buyer (cessionario/committente), with the
// identifier, name, address, company-register and contact classes they share.
// Classes are named after the published schema's types and hold exactly what
// they are given; checking and formatting belong to the validation and the
// writer.
#pragma once

#include "einvoice/FeModel.h"
#include "einvoice/StringEnumCollection.h"

// A property that holds either a text or a code-table row (or nothing).
class FeVariant
{
public:
    FeVariant() = default;
    explicit FeVariant(const QString &value) : m_value(value) {}
    explicit FeVariant(std::shared_ptr<StringEnumElementType> row) : m_object(std::move(row)) {}

    bool isObject() const { return m_object != nullptr; }
    bool isEmpty() const { return !m_object && m_value.isEmpty(); }
    std::shared_ptr<StringEnumElementType> object() const { return m_object; }
    // The text held, or the code of the row held; "" when empty.
    QString toString() const { return m_object ? m_object->Key() : m_value; }

private:
    QString m_value;
    std::shared_ptr<StringEnumElementType> m_object;
};

// Schema type ContattiType: the seller's Contatti and ContattiTrasmittente.
// Nothing in the program fills it; Fax has no property.
class ContattiType : private FeNoCopy
{
public:
    ContattiType() = default;

    FE_TEXT(Email)
    FE_TEXT(Telefono)
};

// Schema type IdFiscaleType as element IdTrasmittente.
class IdTrasmittenteType : private FeNoCopy
{
public:
    IdTrasmittenteType() = default;

    FE_TEXT(IdCodice)   // the transmitter's identifying code
    FE_TEXT(IdPaese)    // two-letter country code
};

// Schema type IdFiscaleType: a VAT identifier (both parties, the carrier).
class IdFiscaleType : private FeNoCopy
{
public:
    IdFiscaleType() = default;

    FE_TEXT(IdCodice)   // the VAT number
    FE_TEXT(IdPaese)    // two-letter country code
};

class DatiTrasmissioneType : private FeNoCopy
{
public:
    DatiTrasmissioneType() = default;

    FE_OBJECT(ContattiType, ContattiTrasmittente)
    FE_TEXT(PECDestinatario)        // recipient's certified e-mail address
    FE_TEXT(CodiceDestinatario)     // recipient code
    FE_TEXT(FormatoTrasmissione)    // "FPA12" or "FPR12"
    FE_TEXT(ProgressivoInvio)       // sending progressive
    FE_OBJECT(IdTrasmittenteType, IdTrasmittente)
};

// Schema type AnagraficaType. The name setters trim blanks (spaces only) at
// both ends and cut to the schema's maximum length, whatever they are given.
class AnagraficaType : private FeNoCopy
{
public:
    static constexpr int kMaxNome = 60;
    static constexpr int kMaxDenominazione = 80;

    AnagraficaType() = default;

    FE_TEXT(CodEORI)
    FE_TEXT(Titolo)

public:
    QString Nome() const { return m_Nome; }
    void setNome(const QString &value);
    QString Cognome() const { return m_Cognome; }
    void setCognome(const QString &value);
    QString Denominazione() const { return m_Denominazione; }
    void setDenominazione(const QString &value);

private:
    QString m_Nome;
    QString m_Cognome;
    QString m_Denominazione;
};

// One class for both parties: schema DatiAnagraficiCedenteType for the
// seller, DatiAnagraficiCessionarioType for the buyer (whose schema type has
// only IdFiscaleIVA, CodiceFiscale and Anagrafica; the other properties stay
// empty there).
class DatiAnagraficiType : private FeNoCopy
{
public:
    DatiAnagraficiType() = default;

    // Tax regime code (enumRegimeFiscale); the header gathering stores text.
    void setRegimeFiscale(const QString &value) { m_RegimeFiscale = FeVariant(value); }
    void setRegimeFiscale(std::shared_ptr<StringEnumElementType> row) { m_RegimeFiscale = FeVariant(std::move(row)); }
    FeVariant RegimeFiscale() const { return m_RegimeFiscale; }

    FE_TEXT(DataIscrizioneAlbo)
    FE_TEXT(NumeroIscrizioneAlbo)
    FE_TEXT(ProvinciaAlbo)
    FE_TEXT(AlboProfessionale)
    FE_OBJECT(AnagraficaType, Anagrafica)
    FE_TEXT(CodiceFiscale)
    FE_OBJECT(IdFiscaleType, IdFiscaleIVA)

private:
    FeVariant m_RegimeFiscale;
};

// Schema type IndirizzoType: both parties' Sede and the delivery address.
class IndirizzoType : private FeNoCopy
{
public:
    IndirizzoType() = default;

    FE_TEXT(Nazione)        // two-letter country code
    FE_TEXT(Provincia)      // two-letter province code
    FE_TEXT(Comune)
    FE_TEXT(CAP)            // postcode, as text
    FE_TEXT(NumeroCivico)
    FE_TEXT(Indirizzo)
};

// Schema type IscrizioneREAType: the seller's entry in the company register.
class IscrizioneREAType : private FeNoCopy
{
public:
    IscrizioneREAType() = default;

    FE_TEXT(StatoLiquidazione)          // "LS" / "LN" (enumStatoLiquidazione)
    FE_TEXT(SocioUnico)                 // "SU" / "SM" (enumSocioUnico)
    FE_VALUE(Currency, CapitaleSociale)
    FE_TEXT(NumeroREA)
    FE_TEXT(Ufficio)                    // province code of the register office
};

// Schema CedentePrestatoreType; StabileOrganizzazione has no property.
class CedentePrestatoreType : private FeNoCopy
{
public:
    CedentePrestatoreType() = default;

    FE_TEXT(RiferimentoAmministrazione)
    FE_OBJECT(ContattiType, Contatti)
    FE_OBJECT(IscrizioneREAType, IscrizioneRea)   // schema element IscrizioneREA
    FE_OBJECT(IndirizzoType, Sede)
    FE_OBJECT(DatiAnagraficiType, DatiAnagrafici)
};

// Schema CessionarioCommittenteType; StabileOrganizzazione and
// RappresentanteFiscale have no property.
class CessionarioCommittenteType : private FeNoCopy
{
public:
    CessionarioCommittenteType() = default;

    FE_OBJECT(IndirizzoType, Sede)
    FE_OBJECT(DatiAnagraficiType, DatiAnagrafici)
};

// Root of the header. RappresentanteFiscale and
// TerzoIntermediarioOSoggettoEmittente have no property.
class FatturaElettronicaHeader : private FeNoCopy
{
public:
    FatturaElettronicaHeader() = default;

    FE_TEXT(SoggettoEmittente)
    FE_OBJECT(CessionarioCommittenteType, CessionarioCommittente)
    FE_OBJECT(CedentePrestatoreType, CedentePrestatore)
    FE_OBJECT(DatiTrasmissioneType, DatiTrasmissione)
};
