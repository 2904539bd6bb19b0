-- The rows a new shop database starts with. Yes/No values are stored as -1
-- (yes) and 0 (no).
BEGIN;

-- Document types. The upgrade inserts F, D, V, N and R itself on a database
-- that lacks them; the receipt S and the quote P come only from here. A quote
-- offers no causal and so moves no stock.
INSERT INTO DOCUMENTI (DOC_CODICE, DOC_DESCRIZIONE, DOC_CAUSALEDEFAULT, DOC_PAGAMENTO) VALUES
    ('F', 'FATTURA IMMEDIATA', 'VENDITA', -1),
    ('D', 'DOCUMENTO DI TRASPORTO', 'VENDITA', -1),
    ('V', 'FATTURA DIFFERITA', 'VENDITA', -1),
    ('N', 'NOTA DI CREDITO', 'VENDITA', -1),
    ('R', 'PROFORMA', '', 0),
    ('S', 'SCONTRINO', 'VENDITA', -1),
    ('P', 'PREVENTIVO', '', 0);

-- Causals. "M" in CAU_DOC offers a causal for the warehouse's own movements.
-- The two inventory causals are offered for no document: only the inventory
-- registration uses them.
INSERT INTO CAUSALI (CAU_ID, CAU_DESCRIZIONE, CAU_CLIFOR, CAU_DOC, CAU_DOCEXT, CAU_CARICO, CAU_VALORECOSTO) VALUES
    (1, 'VENDITA', 'C', 'DFS', NULL, 0, 0),
    (2, 'RESO DA CLIENTE', 'C', 'M', 'D-', -1, 0),
    (3, 'RESO A FORNITORE', 'F', 'D', NULL, 0, -1),
    (10, 'RETTIFICA AUMENTO', NULL, 'M', NULL, -1, -1),
    (11, 'RETTIFICA DIMINUZIONE', NULL, 'M', NULL, 0, -1),
    (12, 'ARRIVO MERCE', 'F', 'M', 'DF-', -1, -1),
    (16, 'CONTO LAVORAZIONE', 'F', 'D', NULL, 0, 0),
    (17, 'RESO CONTO LAVORAZIONE', 'F', 'M', 'D-', -1, 0),
    (20, 'AZZERAMENTO INVENTARIO', NULL, '', NULL, 0, -1),
    (21, 'INVENTARIO', NULL, '', NULL, -1, -1);

-- How each causal moves the shop's stock (stock type 1): +1 loads, -1 unloads.
-- Goods sent out for processing leave the stock and come back with their return.
INSERT INTO CAUMAG (CAM_CAU_ID, CAM_TM_CODICE, CAM_SEGNO) VALUES
    (1, 1, -1),
    (2, 1, 1),
    (3, 1, -1),
    (10, 1, 1),
    (11, 1, -1),
    (12, 1, 1),
    (16, 1, -1),
    (17, 1, 1),
    (20, 1, -1),
    (21, 1, 1);

-- VAT codes. Rows 6 and 7 are the non-taxable codes the upgrade gives the
-- natures N3.2 (intra-EU supply) and N3.1 (export); their codes are the
-- defaults proposed for customers inside and outside the EU. The exempt code gets its nature from the company settings.
INSERT INTO IVA (IV_ID, IV_CODICE, IV_DESCRIZIONE, IV_ALIQUOTA, IV_NOTE) VALUES
    (1, '22', 'Aliquota ordinaria 22%', 22, ''),
    (2, '10', 'Aliquota ridotta 10%', 10, ''),
    (3, '05', 'Aliquota ridotta 5%', 5, ''),
    (4, '04', 'Aliquota minima 4%', 4, ''),
    (5, 'E10', 'Esente art. 10 DPR 633/72', 0, 'Operazione esente ai sensi dell''art. 10 DPR 633/72'),
    (6, '41', 'Non imponibile art. 41 DL 331/93', 0, 'Cessione intracomunitaria non imponibile ai sensi dell''art. 41 DL 331/93'),
    (7, '08', 'Non imponibile art. 8 DPR 633/72', 0, 'Operazione non imponibile ai sensi dell''art. 8 DPR 633/72');

COMMIT;
