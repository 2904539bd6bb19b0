# Writes a small Access 97 (Jet 3) database for the reader's tests, since no
# tool at hand writes one:
#   python3 accesso.py FILE
# 2 KiB pages: 0 the database page, 1 the usage maps, 2-3 the catalogue
# (MSysObjects) definition and rows, 4-5 the table "Listino", 6-7 the table
# "Vuota" (no rows), 8-9 a system table the reader must leave out. No
# indexes. The rows below are what the tests expect to read back.
import struct
import sys

PAGINA = 2048

# Column kinds of the format.
BOOL, BYTE, INT, LONG, MONEY, FLOAT, DOUBLE, DATETIME, TEXT, OLE, MEMO = 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12
FISSE = {BOOL: 0, BYTE: 1, INT: 2, LONG: 4, MONEY: 8, FLOAT: 4, DOUBLE: 8, DATETIME: 8}


def rc4(chiave, dati):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + chiave[i % len(chiave)]) % 256
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for b in dati:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def pagina_database():
    p = bytearray(PAGINA)
    p[0:4] = b'\x00\x01\x00\x00'
    p[4:19] = b'Standard Jet DB'
    struct.pack_into('<I', p, 0x14, 0)            # Jet 3
    chiaro = bytearray(126)
    struct.pack_into('<H', chiaro, 0x3a - 0x18, 0x409)    # sort order
    struct.pack_into('<H', chiaro, 0x3c - 0x18, 1252)     # code page
    struct.pack_into('<I', chiaro, 0x3e - 0x18, 0)        # no page encryption
    p[0x18:0x18 + 126] = rc4(bytes([0xc7, 0xda, 0x39, 0x6b]), bytes(chiaro))
    return p


def valore_fisso(tipo, v):
    if tipo == BYTE:
        return struct.pack('<B', v)
    if tipo == INT:
        return struct.pack('<h', v)
    if tipo == LONG:
        return struct.pack('<i', v)
    if tipo == MONEY:
        return struct.pack('<q', round(v * 10000))
    if tipo == FLOAT:
        return struct.pack('<f', v)
    if tipo in (DOUBLE, DATETIME):
        return struct.pack('<d', v)
    raise ValueError(tipo)


class Tabella:
    def __init__(self, nome, colonne, righe, pagina_def, sistema=False):
        self.nome, self.colonne, self.righe, self.pagina_def, self.sistema = nome, colonne, righe, pagina_def, sistema
        self.pagina_dati = pagina_def + 1
        # Offsets of the fixed columns and numbers of the variable ones.
        self.disposizione = []
        fisso = var = 0
        for nome_col, tipo, lunghezza in colonne:
            if tipo in FISSE:
                self.disposizione.append((True, fisso))
                fisso += FISSE[tipo]
            else:
                self.disposizione.append((False, var))
                var += 1
        self.lunghezza_fissa = fisso
        self.variabili = var

    def riga(self, valori):
        n = len(self.colonne)
        fisse = bytearray(self.lunghezza_fissa)
        maschera = bytearray((n + 7) // 8)
        var = [b''] * self.variabili
        for i, ((nome, tipo, lunghezza), (fissa, posto), v) in enumerate(zip(self.colonne, self.disposizione, valori)):
            if tipo == BOOL:
                if v:
                    maschera[i // 8] |= 1 << (i % 8)
                continue
            if v is None:
                continue
            maschera[i // 8] |= 1 << (i % 8)
            if fissa:
                b = valore_fisso(tipo, v)
                fisse[posto:posto + len(b)] = b
            else:
                var[posto] = v.encode('cp1252')
        riga = bytearray([n]) + fisse
        inizi = []
        for b in var:
            inizi.append(len(riga))
            riga += b
        fine_dati = len(riga)
        coda = bytearray([fine_dati]) + bytearray(reversed(inizi)) if self.variabili else bytearray()
        if self.variabili:
            riga += coda + bytearray([self.variabili])
        riga += maschera
        assert len(riga) < 256, 'a row past 255 bytes would need the jump table'
        return bytes(riga)

    def definizione(self, mappa_usate, mappa_libere):
        p = bytearray(PAGINA)
        p[0:2] = b'\x02\x01'
        p[2:4] = b'VC'
        corpo = bytearray()
        corpo += struct.pack('<I', 0)                          # length, set below
        corpo += struct.pack('<I', len(self.righe))
        corpo += struct.pack('<I', 0)                          # next autonumber
        corpo += bytes([0x53 if self.sistema else 0x4e])
        corpo += struct.pack('<HHH', len(self.colonne), self.variabili, len(self.colonne))
        corpo += struct.pack('<II', 0, 0)                      # no indexes
        corpo += struct.pack('<II', mappa_usate, mappa_libere)
        for i, ((nome, tipo, lunghezza), (fissa, posto)) in enumerate(zip(self.colonne, self.disposizione)):
            flag = 0x01 if fissa else 0x02
            corpo += bytes([tipo])
            corpo += struct.pack('<HHHHHH', i, 0 if fissa else posto, i, 0x409,
                                 1252 if tipo in (TEXT, MEMO) else 0, 0)
            corpo += bytes([flag])
            corpo += struct.pack('<HH', posto if fissa else 0, lunghezza)
        for nome, tipo, lunghezza in self.colonne:
            b = nome.encode('cp1252')
            corpo += bytes([len(b)]) + b
        corpo += struct.pack('<H', 0xffff)
        struct.pack_into('<I', corpo, 0, len(corpo))
        p[8:8 + len(corpo)] = corpo
        return p

    def dati(self):
        return pagina_dati(self.pagina_def, [self.riga(r) for r in self.righe])


def pagina_dati(tdef, righe):
    p = bytearray(PAGINA)
    p[0:2] = b'\x01\x01'
    struct.pack_into('<I', p, 4, tdef)
    struct.pack_into('<H', p, 8, len(righe))
    fine = PAGINA
    for i, r in enumerate(righe):
        inizio = fine - len(r)
        p[inizio:fine] = r
        struct.pack_into('<H', p, 10 + 2 * i, inizio)
        fine = inizio
    struct.pack_into('<H', p, 2, fine - (10 + 2 * len(righe)))
    return p


def mappa(pagina):
    # A usage map of kind 0: from page 0, one bit per page.
    m = bytearray(1 + 4 + 16)
    m[5 + pagina // 8] |= 1 << (pagina % 8)
    return bytes(m)


def main(percorso):
    listino = Tabella('Listino', [
        ('Codice', TEXT, 20), ('Descrizione', TEXT, 60), ('Costo', MONEY, 8), ('Pezzi', LONG, 4),
        ('Peso', DOUBLE, 8), ('Attivo', BOOL, 1), ('Note', TEXT, 40),
    ], [
        ['A001', 'Vite M3', 1.5, 100, 0.25, True, None],
        ['00123', 'Caffè "speciale"', 12.3456, -3, None, False, 'tostato'],
        ['B7', None, None, None, 2.0, True, ''],
    ], 4)
    vuota = Tabella('Vuota', [('Solo', TEXT, 10)], [], 6)
    sistema = Tabella('MSysAccessi', [('Chi', TEXT, 10)], [['nessuno']], 8, sistema=True)
    catalogo = Tabella('MSysObjects', [
        ('Id', LONG, 4), ('ParentId', LONG, 4), ('Name', TEXT, 64), ('Type', INT, 2), ('Flags', LONG, 4),
        ('LvProp', OLE, 0),
    ], [
        [2, 0, 'MSysObjects', 1, -2147483648, None],
        [4, 0, 'Listino', 1, 0, None],
        [6, 0, 'Vuota', 1, 0, None],
        [8, 0, 'MSysAccessi', 1, 2, None],
    ], 2, sistema=True)
    tabelle = [catalogo, listino, vuota, sistema]
    # Page 1 holds every table's two maps: rows 2k (pages used) and 2k+1
    # (pages with room).
    righe_mappe = []
    for t in tabelle:
        righe_mappe += [mappa(t.pagina_dati), mappa(t.pagina_dati)]
    pagine = {0: pagina_database(), 1: pagina_dati(0, righe_mappe)}
    for k, t in enumerate(tabelle):
        pagine[t.pagina_def] = t.definizione((1 << 8) | (2 * k), (1 << 8) | (2 * k + 1))
        pagine[t.pagina_dati] = t.dati()
    with open(percorso, 'wb') as f:
        for n in range(max(pagine) + 1):
            f.write(bytes(pagine[n]))


if __name__ == '__main__':
    main(sys.argv[1])
