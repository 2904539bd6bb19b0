# Writes listino.xlsx, the source of the checked-in listino.xls:
#   python3 listino.py && soffice --headless --convert-to xls listino.xlsx
# The workbook holds what the readers' tests expect of listino.xls.
import zipfile

def cell(ref, v, style=None):
    s = f' s="{style}"' if style else ''
    if isinstance(v, str):
        t = v.replace('&', '&amp;').replace('<', '&lt;').replace('"', '&quot;')
        return f'<c r="{ref}" t="inlineStr"{s}><is><t>{t}</t></is></c>'
    return f'<c r="{ref}"{s}><v>{v}</v></c>'

def sheet(rows):
    out = []
    for r, cells in rows:
        out.append(f'<row r="{r}">' + ''.join(cell(*c) for c in cells) + '</row>')
    return ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + ''.join(out) + '</sheetData></worksheet>')

listino = [
    (1, [('A1', 'Codice'), ('B1', 'Descrizione'), ('C1', 'Prezzo'), ('D1', 'Data')]),
    (2, [('A2', 'A001'), ('B2', 'Vite M3'), ('C2', 1.5), ('D2', 45657, 1)]),
    (3, [('A3', '00123'), ('B3', 'Dado "speciale"'), ('C3', 2)]),
    (5, [('A5', 'B7'), ('B5', 'Rondella àè'), ('C5', 3.25)]),
]
foglio2 = [(2, [('B2', 'x')]), (3, [('C3', 7)])]

ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rns = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
files = {
    '[Content_Types].xml': '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '</Types>',
    '_rels/.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    'xl/workbook.xml': f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns} {rns}><sheets>'
        '<sheet name="Listino prezzi" sheetId="1" r:id="rId1"/><sheet name="Foglio2" sheetId="2" r:id="rId2"/></sheets></workbook>',
    'xl/_rels/workbook.xml.rels': '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>',
    'xl/styles.xml': f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {ns}><fonts count="1"><font><sz val="10"/><name val="Arial"/></font></fonts>'
        '<fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
        '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
        '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
        '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>',
    'xl/worksheets/sheet1.xml': sheet(listino),
    'xl/worksheets/sheet2.xml': sheet(foglio2),
}
with zipfile.ZipFile('listino.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in files.items():
        z.writestr(name, text)
