#!/usr/bin/env python3
"""Writes the print templates shipped with the program into resources/reports/:
the six document templates and the article list, the document list, the
customer list and the price list, laid out on A4. The committed .vkr files are
what ships; run this from the repository root only to lay them out anew.
Output is what the program's own template writer produces (Windows-1252,
CR LF, the signature line), so a template read and written back is unchanged."""
import os

OUT = os.path.join('resources', 'reports')

A4_W, A4_H = 11906, 16838
XL = 567                  # 1 cm from the left edge
XR = A4_W - 567           # 1 cm from the right edge
GRIGIO = 8421504          # 0x808080
GRIGIO_CHIARO = 12632256  # 0xC0C0C0


def num(v):
    """A font size as the writer puts it: the shortest text, decimal comma."""
    s = repr(float(v))
    if s.endswith('.0'):
        s = s[:-2]
    return s.replace('.', ',')


class Obj:
    def __init__(self, key, typ, x, y, w, h, value='', name='', size=8, bold=False, italic=False,
                 align=0, fore=0):
        self.key, self.typ, self.x, self.y, self.w, self.h = key, typ, x, y, w, h
        self.value, self.name, self.size, self.bold, self.italic = value, name, size, bold, italic
        self.align, self.fore = align, fore

    def lines(self):
        b = lambda v: 'True' if v else 'False'
        return ['[%s]' % self.key, 'NAME=' + self.name, 'ALIGNMENT=%d' % self.align,
                'BACKCOLOR=16777215', 'BORDERCOLOR=0', 'BORDERSTYLE=6', 'BORDERWIDTH=1', 'FILENAME=',
                'FONTBOLD=' + b(self.bold), 'FONTITALIC=' + b(self.italic), 'FONTNAME=Arial',
                'FONTSIZE=' + num(self.size), 'FONTUNDERLINE=False', 'FORECOLOR=%d' % self.fore,
                'H=%d' % self.h, 'HORMARGIN=0', 'LEVEL=0', 'TYPE=%d' % self.typ, 'VALUE=' + self.value,
                'VERMARGIN=0', 'W=%d' % self.w, 'X=%d' % self.x, 'Y=%d' % self.y, 'ENDOBJ', '']


def text_h(size):
    return int(size * 20 * 1.15 + 0.999)


class Template:
    def __init__(self, name, rows_top, rows_height, row_height, landscape=False):
        self.name = name
        self.rows_top, self.rows_height, self.row_height = rows_top, rows_height, row_height
        self.landscape = landscape
        self.fixed, self.rows, self.page = [], [], []
        self.row_fields, self.page_fields = [], []
        self.n = 0

    def _auto(self):
        self.n += 1
        return 'F%03d' % self.n

    # Fixed objects: labels, lines, boxes.
    def label(self, x, y, w, value, size=7, bold=False, italic=False, align=0, fore=0):
        self.fixed.append(Obj(self._auto(), 1, x, y, w, text_h(size), value, 'etichetta', size, bold, italic,
                              align, fore))

    def hline(self, x, y, w):
        self.fixed.append(Obj(self._auto(), 8, x, y, w, 0, name='linea'))

    def vline(self, x, y, h):
        self.fixed.append(Obj(self._auto(), 8, x, y, 0, h, name='linea'))

    def box(self, x, y, w, h):
        self.fixed.append(Obj(self._auto(), 9, x, y, w, h, name='riquadro'))

    # Page and row fields.
    def field(self, key, x, y, w, size=8, bold=False, italic=False, align=0, typ=1, fore=0, h=None):
        self.page.append(Obj(key, typ, x, y, w, h or text_h(size), '', key.lower(), size, bold, italic, align,
                             fore))
        self.page_fields.append((key, align == 2))

    def picture(self, key, x, y, w, h):
        self.page.append(Obj(key, 7, x, y, w, h, '', 'logo'))
        self.page_fields.append((key, False))

    def row(self, key, x, d, w, size=8, bold=False, italic=False, align=0, typ=1, fore=0):
        self.rows.append(Obj(key, typ, x, self.rows_top + d, w, text_h(size), '', key.lower(), size, bold,
                             italic, align, fore))
        self.row_fields.append((key, align == 2))

    def write(self):
        w, h = A4_W, A4_H
        out = ['Zelto S.R.L. Print Template', '', '{PAGE}',
               'MARGINBOTTOM=0', 'MARGINLEFT=0', 'MARGINRIGHT=0', 'MARGINTOP=0',
               'ORIENTATION=%d' % (2 if self.landscape else 1),
               'PAGEHEIGHT=%d' % h, 'PAGESIZE=9', 'PAGEWIDTH=%d' % w,
               'PRINTOFFSETLEFT=0', 'PRINTOFFSETTOP=0',
               'ROWSTOP=%d' % self.rows_top, 'ROWSHEIGHT=%d' % self.rows_height,
               'ROWHEIGHT=%d' % self.row_height, '', '{VARIABLEFIELDS}']
        out += ['%s %s' % (k, 'True' if r else 'False') for k, r in self.page_fields]
        out += ['', '{ROWFIELDS}']
        out += ['%s %s' % (k, 'True' if r else 'False') for k, r in self.row_fields]
        for title, objs in (('{FIXEDOBJECTS}', self.fixed), ('{ROWOBJECTS}', self.rows),
                            ('{VARIABLEOBJECTS}', self.page)):
            out += ['', '', title]
            for o in objs:
                out += o.lines()
        data = ''.join(line + '\r\n' for line in out).encode('cp1252')
        with open(os.path.join(OUT, self.name), 'wb') as f:
            f.write(data)


# ---------------------------------------------------------------------------
# Document templates

def company_block(t, x, y, w, cf_piva_label):
    """The shop's name, activity, address, telephone, mail and fiscal codes."""
    t.field('AZ_NOME', x, y, w, size=12, bold=True)
    t.field('AZ_MARCHIO', x, y + 330, w, size=8.5, italic=True)
    t.field('AZ_INDIRIZZO', x, y + 540, w, size=8.5)
    t.field('AZ_CAP', x, y + 740, 560, size=8.5)
    t.field('AZ_CITTA', x + 600, y + 740, w - 600, size=8.5)
    t.label(x, y + 945, 380, 'Tel.', size=8)
    t.field('AZ_TEL', x + 400, y + 940, 1650, size=8.5)
    t.label(x + 2100, y + 945, 360, 'Fax', size=8)
    t.field('AZ_FAX', x + 2480, y + 940, w - 2480, size=8.5)
    t.field('AZ_MAIL', x, y + 1140, w, size=8.5)
    if cf_piva_label:
        t.label(x, y + 1345, 900, 'C.F./P.IVA', size=8)
        t.field('AZ_CF_PIVA', x + 920, y + 1340, w - 920, size=8.5)
    else:
        t.field('AZ_CF_PIVA', x, y + 1340, w, size=8.5)


def document(name, title, title_size=15, subtitle='', signatures=None):
    """One sales document: header, customer, rows, VAT summary and totals.
    With signatures the rows area is shorter and a strip of signature boxes
    stands above the footer."""
    shift = 800 if signatures else 0
    rows_top = 5300
    rows_height = 6800 - shift
    t = Template(name, rows_top, rows_height, 250)

    # Company and logo.
    t.picture('AZ_LOGO', XL, 510, 2200, 1500)
    company_block(t, 2950, 510, 4750, False)

    # Title, number and date.
    bx = 7850
    t.box(bx, 510, XR - bx, 1500)
    t.label(bx, 600, XR - bx, title, size=title_size, bold=True, align=1)
    if subtitle:
        t.label(bx, 960, XR - bx, subtitle, size=7, italic=True, align=1)
    t.label(bx + 100, 1535, 260, 'n.', size=9)
    t.field('DOC_NUMEROELETT', bx + 360, 1520, 1450, size=10, bold=True)
    t.label(bx + 1850, 1535, 330, 'del', size=9)
    t.field('DOC_DATA', bx + 2180, 1520, XR - bx - 2180 - 60, size=10, bold=True)

    # Destination and customer.
    t.box(XL, 2250, 5100, 1900)
    t.label(XL + 100, 2310, 3000, 'Destinazione merce', size=7, bold=True)
    t.field('DOC_DESTINAZIONE', XL + 100, 2530, 4900, size=8, typ=12, h=1500)
    cx = 6239
    t.box(cx, 2250, XR - cx, 1900)
    t.label(cx + 100, 2310, 3000, 'Spett.le', size=7, bold=True)
    t.field('CLI_RAGSOC1', cx + 100, 2510, 4900, size=10, bold=True)
    t.field('CLI_RAGSOC2', cx + 100, 2760, 4900, size=9)
    t.field('CLI_INDIRIZZO', cx + 100, 3000, 4900, size=9)
    t.field('CLI_CAP', cx + 100, 3230, 650, size=9)
    t.field('CLI_CITTA', cx + 800, 3230, 4200, size=9)
    t.field('CLI_NAZIONE', cx + 100, 3460, 4900, size=9)
    t.label(cx + 100, 3795, 420, 'C.F.', size=7)
    t.field('CLI_CF', cx + 520, 3780, 1950, size=8)
    t.label(cx + 2550, 3795, 520, 'P.IVA', size=7)
    t.field('CLI_PIVA', cx + 3070, 3780, XR - cx - 3070 - 100, size=8)

    # Number, series, reason and payment.
    t.box(XL, 4300, XR - XL, 480)
    cells = [(XL, 'Numero', 'DOC_NUMERO', 983), (1550, 'Serie', 'DOC_LETTERALE', 750),
             (2300, 'Causale', 'DOC_CAUSALE', 3150), (5450, 'Pagamento', 'DOC_PAGAMENTO', XR - 5450)]
    for i, (x, lab, key, w) in enumerate(cells):
        if i:
            t.vline(x, 4300, 480)
        t.label(x + 80, 4330, w - 160, lab, size=6.5, fore=GRIGIO)
        t.field(key, x + 80, 4520, w - 160, size=8.5)

    # Rows: headings, column lines, the row fields.
    bottom_rows = rows_top + rows_height + 50
    t.box(XL, 4900, XR - XL, bottom_rows - 4900)
    t.hline(XL, 5230, XR - XL)
    cols = [  # key, x, w, align, heading
        ('CODICE', 640, 1200, 0, 'Codice'),
        ('DESCRIZIONE', 1920, 3560, 0, 'Descrizione'),
        ('UDM', 5560, 380, 0, 'UM'),
        ('QUANTITA', 6000, 680, 2, 'Quantità'),
        ('PREZZO', 6760, 1120, 2, 'Prezzo'),
        ('SCONTO', 7960, 520, 2, 'Sc. %'),
        ('TOTALE', 8560, 1130, 2, 'Importo'),
        ('CODICEIVA', 9770, 480, 1, 'IVA'),
        ('PREZZOPUB', 10320, 950, 2, 'P. pubbl.'),
    ]
    seps = [1880, 5520, 5970, 6720, 7920, 8520, 9730, 10290]
    for x in seps:
        t.vline(x, 4900, bottom_rows - 4900)
    for key, x, w, align, head in cols:
        t.label(x, 4990, w, head, size=7, bold=True, align=align)
        t.row(key, x, 0, w, size=8, align=align, typ=12 if key == 'DESCRIZIONE' else 1)

    # VAT summary.
    y0 = 12300 - shift
    t.box(XL, y0, XR - XL, 1600)
    heads = [(640, 560, 0, 'Cod. IVA'), (1250, 1500, 0, 'Descrizione'), (2800, 700, 2, 'Aliquota %'),
             (3550, 1150, 2, 'Imponibile'), (4750, 1000, 2, 'Imposta'), (5850, 5420, 0, 'Annotazioni')]
    for x, w, align, head in heads:
        t.label(x, y0 + 40, w, head, size=6.5, bold=True, align=align)
    t.hline(XL, y0 + 230, XR - XL)
    for k in range(1, 7):
        y = y0 + 270 + (k - 1) * 220
        t.field('IVA_CODICE_%d' % k, 640, y, 560, size=7.5)
        t.field('IVA_DESCRI_%d' % k, 1250, y, 1500, size=7.5)
        t.field('IVA_ALIQUO_%d' % k, 2800, y, 700, size=7.5, align=2)
        t.field('IVA_IMPONI_%d' % k, 3550, y, 1150, size=7.5, align=2)
        t.field('IVA_IMPOST_%d' % k, 4750, y, 1000, size=7.5, align=2)
        t.field('IVA_NOTA_%d' % k, 5850, y + 15, 5420, size=6.5)

    # Transport, notes and totals.
    y1 = 14000 - shift
    t.box(XL, y1, 6400, 1650)
    t.label(640, y1 + 40, 2900, 'Trasporto a cura del', size=6.5, fore=GRIGIO)
    t.field('DOC_TRASPORTO', 640, y1 + 200, 2900, size=8)
    t.vline(3580, y1, 420)
    t.label(3650, y1 + 40, 2300, 'Aspetto esteriore dei beni', size=6.5, fore=GRIGIO)
    t.field('DOC_ASPETTO', 3650, y1 + 200, 2300, size=8)
    t.vline(5990, y1, 420)
    t.label(6060, y1 + 40, 860, 'N. colli', size=6.5, fore=GRIGIO)
    t.field('DOC_NUM_COLLI', 6060, y1 + 200, 860, size=8, align=2)
    t.hline(XL, y1 + 420, 6400)
    t.label(640, y1 + 460, 2000, 'Note', size=6.5, fore=GRIGIO)
    t.field('DOC_NOTE', 640, y1 + 620, 6250, size=8, typ=12, h=1000)

    tx = 7100
    t.box(tx, y1, XR - tx, 1650)
    t.label(tx + 100, y1 + 90, 2000, 'Totale imponibile', size=8)
    t.field('DOC_IMPONIBILE', tx + 2100, y1 + 80, XR - tx - 2200, size=9, align=2)
    t.label(tx + 100, y1 + 340, 2000, 'Totale IVA', size=8)
    t.field('DOC_IVA', tx + 2100, y1 + 330, XR - tx - 2200, size=9, align=2)
    t.hline(tx, y1 + 600, XR - tx)
    t.label(tx + 100, y1 + 680, 3000, 'TOTALE DOCUMENTO', size=9, bold=True)
    t.field('DOC_TOTALE', tx + 100, y1 + 960, XR - tx - 200, size=13, bold=True, align=2)
    t.label(tx + 100, y1 + 1400, 1800, 'Pagine del documento', size=6.5, fore=GRIGIO)
    t.field('DOC_PAGE', tx + 1950, y1 + 1390, 700, size=7.5)

    # Signatures (delivery note, quote).
    if signatures:
        y2 = 15750 - shift
        n = len(signatures)
        wcell = (XR - XL) // n
        t.box(XL, y2, XR - XL, 850)
        for i, lab in enumerate(signatures):
            x = XL + i * wcell
            if i:
                t.vline(x, y2, 850)
            t.label(x + 80, y2 + 40, wcell - 160, lab, size=6.5, fore=GRIGIO)

    # Footer: who the document is made out to, the shop's fiscal codes.
    yf = 15850
    t.hline(XL, yf - 40, XR - XL)
    t.label(XL, yf, 1150, 'Intestatario:', size=6.5, fore=GRIGIO)
    t.field('CLI_RAGSOCFULL', XL + 1150, yf, 4500, size=6.5)
    t.label(6300, yf, 850, 'C.F./P.IVA:', size=6.5, fore=GRIGIO)
    t.field('CLI_CF_PIVA', 7150, yf, XR - 7150, size=6.5)
    t.label(XL, yf + 190, 1150, 'Cod. fiscale:', size=6.5, fore=GRIGIO)
    t.field('AZ_CF', XL + 1150, yf + 190, 2800, size=6.5)
    t.label(6300, yf + 190, 850, 'Partita IVA:', size=6.5, fore=GRIGIO)
    t.field('AZ_PIVA', 7150, yf + 190, XR - 7150, size=6.5)
    t.write()


# ---------------------------------------------------------------------------
# Lists

def list_header(t, right, cf_piva_label, title_size=14):
    """Logo, shop, title, date and page of a list."""
    t.picture('AZ_LOGO', XL, 510, 1900, 1200)
    company_block(t, 2700, 510, 4400, cf_piva_label)
    t.label(XL, 2100, 1150, 'Cod. fiscale:', size=7, fore=GRIGIO)
    t.field('AZ_CF', XL + 1150, 2095, 2400, size=7.5)
    t.label(4250, 2100, 900, 'Partita IVA:', size=7, fore=GRIGIO)
    t.field('AZ_PIVA', 5150, 2095, 2400, size=7.5)
    t.field('DOC_TITLE', right - 4200, 510, 4200, size=title_size, bold=True, align=2)
    t.label(right - 2600, 1100, 1000, 'Data', size=8, align=2)
    t.field('DOC_DATE', right - 1500, 1090, 1500, size=9, align=2)
    t.label(right - 2600, 1350, 1000, 'Pagina', size=8, align=2)
    t.field('DOC_PAGE', right - 1500, 1340, 1500, size=9, align=2)
    t.hline(XL, 2400, right - XL)


def lista():
    """The document list of the search window."""
    t = Template('lista.vkr', 3000, 13300, 250)
    list_header(t, XR, True)
    t.box(XL, 2550, XR - XL, 13300 + 450 + 50)
    t.hline(XL, 2930, XR - XL)
    cols = [  # row key, heading key, x, w, align
        ('ROW_C1', 'DOC_I1', 640, 420, 0),
        ('ROW_C2', 'DOC_I2', 1120, 1700, 0),
        ('ROW_C3R', 'DOC_I3R', 2880, 800, 2),
        ('ROW_C4', 'DOC_I4', 3780, 500, 0),
        ('ROW_C5', 'DOC_I5', 4380, 3500, 0),
        ('ROW_C8R', 'DOC_I8R', 7950, 1600, 2),
        ('ROW_C9R', 'DOC_I9R', 9650, 1620, 2),
    ]
    for row, head, x, w, align in cols:
        t.field(head, x, 2660, w, size=7.5, bold=True, align=align)
        t.row(row, x, 0, w, size=8, align=align)
    t.write()


def listaclienti():
    """The customer register, three lines a customer, landscape."""
    right = A4_H - 567
    t = Template('listaclienti.vkr', 3050, 8200, 680, landscape=True)
    list_header(t, right, True)
    t.box(XL, 2500, right - XL, 8200 + 550 + 50)
    t.hline(XL, 2980, right - XL)
    heads = [  # x, w, first heading, second heading
        (640, 4600, 'Ragione sociale', ''),
        (5320, 3500, 'Indirizzo', 'CAP, località, nazione'),
        (8900, 2100, 'Codice fiscale', 'Partita IVA'),
        (11080, 1800, 'Telefono', 'Cellulare'),
        (12960, right - 12960 - 70, 'E-mail', 'Sito'),
    ]
    for x, w, h1, h2 in heads:
        t.label(x, 2540, w, h1, size=7, bold=True)
        if h2:
            t.label(x, 2740, w, h2, size=7, bold=True)
    t.row('CLI_RAGCOC1', 640, 0, 4600, size=7.5, bold=True)
    t.row('CLI_RAGCOC2', 640, 200, 4600, size=7.5)
    t.row('CLI_RAGSOCFULL', 640, 400, 4600, size=6.5, italic=True, fore=GRIGIO)
    t.row('CLI_INDIRIZZO', 5320, 0, 3500, size=7.5)
    t.row('CLI_CAP', 5320, 200, 560, size=7.5)
    t.row('CLI_CITTA', 5900, 200, 2500, size=7.5)
    t.row('CLI_NAZIONE', 8450, 200, 380, size=7.5)
    t.row('CLI_CODFIS', 8900, 0, 2100, size=7.5)
    t.row('CLI_PARTIVA', 8900, 200, 2100, size=7.5)
    t.row('CLI_CF_PIVA', 8900, 400, 3900, size=6.5, italic=True, fore=GRIGIO)
    t.row('CLI_TEL', 11080, 0, 1800, size=7.5)
    t.row('CLI_CELL', 11080, 200, 1800, size=7.5)
    t.row('CLI_EMAIL', 12960, 0, right - 12960 - 70, size=7.5)
    # The site on the third line: a long e-mail address wraps onto the
    # second, which is left free for it.
    t.row('CLI_SITO', 12960, 400, right - 12960 - 70, size=7.5)
    t.row('CLI_NOTE', 5320, 400, 3500, size=6.5, italic=True, typ=12)
    t.write()


def listino():
    """The price list, one line an article, landscape: a long text wraps in
    its own column, with nothing below it to run into."""
    right = A4_H - 567
    t = Template('listino.vkr', 3100, 8100, 250, landscape=True)
    list_header(t, right, True)
    t.box(XL, 2500, right - XL, 8100 + 600 + 50)
    t.hline(XL, 3030, right - XL)
    cols = [  # key, x, w, size, bold, align, type, first heading, second heading
        ('AR_CODICE', 640, 1300, 7.5, True, 0, 1, 'Codice', ''),
        ('AR_BARCODE', 2010, 1250, 7, False, 0, 1, 'Barcode', ''),
        ('AR_DESCRIZIONE', 3330, 3400, 7.5, True, 0, 12, 'Descrizione', ''),
        ('AR_SCHEDA', 6800, 2200, 6.5, False, 0, 12, 'Scheda', ''),
        ('AR_CAT1', 9070, 1150, 7, False, 0, 1, 'Categoria', ''),
        ('AR_CAT2', 10290, 1150, 7, False, 0, 1, 'Sottocategoria', ''),
        ('AR_UDM', 11510, 330, 7, False, 0, 1, 'UM', ''),
        ('AR_IVA', 11910, 330, 7, False, 0, 1, 'IVA', ''),
        ('AR_FORNITORE', 12310, 500, 7, False, 2, 1, 'Forn.', ''),
        ('AR_CODARTFOR', 12880, 1000, 7, False, 0, 1, 'Codice', 'fornitore'),
        ('AR_FOTO', 13950, 1250, 6, False, 0, 12, 'Foto', ''),
        ('AR_PREZZO', 15220, right - 15220 - 70, 8, True, 2, 1, 'Prezzo', ''),
    ]
    for key, x, w, size, bold, align, typ, h1, h2 in cols:
        t.label(x, 2580, w, h1, size=7, bold=True, align=align)
        if h2:
            t.label(x, 2780, w, h2, size=7, bold=True, align=align)
        t.row(key, x, 0, w, size=size, bold=bold, align=align, typ=typ,
              fore=GRIGIO if key == 'AR_FOTO' else 0)
    t.write()


def main():
    os.makedirs(OUT, exist_ok=True)
    document('fattura.vkr', 'FATTURA')
    document('proforma.vkr', 'FATTURA PROFORMA', subtitle='Documento privo di valore fiscale')
    document('notacredito.vkr', 'NOTA DI CREDITO')
    document('fatdif.vkr', 'FATTURA DIFFERITA', title_size=14, subtitle='art. 21, comma 4, D.P.R. 633/72')
    document('ddt.vkr', 'DOCUMENTO DI TRASPORTO', title_size=11, subtitle='D.P.R. 472/96',
             signatures=['Data e ora inizio trasporto', 'Firma del conducente', 'Firma del destinatario'])
    document('preventivo.vkr', 'PREVENTIVO',
             signatures=['Data', 'Timbro e firma per accettazione'])
    document('listaarticoli.vkr', 'LISTA ARTICOLI')
    lista()
    listaclienti()
    listino()


if __name__ == '__main__':
    main()
