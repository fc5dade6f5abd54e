#!/usr/bin/env python3
"""Works out known-answer values for the cipher tests, independently of the C++ code.

A plain bit-per-byte model of the cipher as its own description has it. With
standard=True it is ordinary DES (checked against the classic FIPS worked example),
which shows the tables are right; the cipher under test differs only in the three
switches: bit order, S-box result order and the missing final swap.

Run by hand (python3 des_vectors.py [--openssl]); the tests hold its output as constants.
"""

import os
import subprocess
import sys

IP = [58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
      62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
      57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
      61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7]
IP_INV = [40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
          38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
          36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
          34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9, 49, 17, 57, 25]
E = [32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13,
     12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25,
     24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1]
P = [16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10,
     2, 8, 24, 14, 32, 27, 3, 9, 19, 13, 30, 6, 22, 11, 4, 25]
PC1 = [57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18,
       10, 2, 59, 51, 43, 35, 27, 19, 11, 3, 60, 52, 44, 36,
       63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22,
       14, 6, 61, 53, 45, 37, 29, 21, 13, 5, 28, 20, 12, 4]
PC2 = [14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10,
       23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
       41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
       44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32]
SHIFTS = [1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1]
S = [
    [[14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7],
     [0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8],
     [4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0],
     [15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13]],
    [[15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10],
     [3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5],
     [0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15],
     [13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9]],
    [[10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8],
     [13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1],
     [13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7],
     [1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12]],
    [[7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15],
     [13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9],
     [10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4],
     [3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14]],
    [[2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9],
     [14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6],
     [4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14],
     [11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3]],
    [[12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11],
     [10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8],
     [9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6],
     [4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13]],
    [[4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1],
     [13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6],
     [1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2],
     [6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12]],
    [[13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7],
     [1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2],
     [7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8],
     [2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11]],
]


def expand(data, standard):
    bits = []
    for byte in data:
        for j in range(8):
            bits.append((byte >> (7 - j if standard else j)) & 1)
    return bits


def pack(bits, standard):
    out = []
    for i in range(0, len(bits), 8):
        v = 0
        for j in range(8):
            v |= bits[i + j] << (7 - j if standard else j)
        out.append(v)
    return bytes(out)


def permute(bits, table):
    return [bits[t - 1] for t in table]


def schedule(key8, standard):
    cd = permute(expand(key8, standard), PC1)
    c, d = cd[:28], cd[28:]
    keys = []
    for s in SHIFTS:
        c = c[s:] + c[:s]
        d = d[s:] + d[:s]
        keys.append(permute(c + d, PC2))
    return keys


def f(x, k, standard):
    b = [a ^ c for a, c in zip(permute(x, E), k)]
    out = []
    for j in range(8):
        g = b[6 * j:6 * j + 6]
        row = 2 * g[0] + g[5]
        col = 8 * g[1] + 4 * g[2] + 2 * g[3] + g[4]
        v = S[j][row][col]
        order = [3, 2, 1, 0] if standard else [0, 1, 2, 3]
        out += [(v >> o) & 1 for o in order]
    return permute(out, P)


def encipher(block, keys, standard=False):
    bits = permute(expand(block, standard), IP)
    l, r = bits[:32], bits[32:]
    for k in keys:
        l, r = r, [a ^ c for a, c in zip(l, f(r, k, standard))]
    joined = r + l if standard else l + r
    return pack(permute(joined, IP_INV), standard)


def decipher(block, keys, standard=False):
    bits = permute(expand(block, standard), IP)
    l, r = bits[:32], bits[32:]
    if standard:
        for k in reversed(keys):
            l, r = r, [a ^ c for a, c in zip(l, f(r, k, standard))]
        joined = r + l
    else:
        for k in reversed(keys):
            l, r = [a ^ c for a, c in zip(r, f(l, k, standard))], l
        joined = l + r
    return pack(permute(joined, IP_INV), standard)


class Cipher:
    def __init__(self, text):
        t = text.encode() if isinstance(text, str) else text
        assert 0 < len(t) <= 16
        self.keytext = t + bytes(16 - len(t))
        self.triple = len(t) > 8
        self.k1 = schedule(self.keytext[:8], False)
        self.k2 = schedule(self.keytext[8:], False)

    def encrypt(self, data):
        out = bytearray(data)
        for i in range(0, len(data) // 8 * 8, 8):
            b = bytes(data[i:i + 8])
            if self.triple:
                b = encipher(decipher(encipher(b, self.k1), self.k2), self.k1)
            else:
                b = encipher(b, self.k1)
            out[i:i + 8] = b
        return bytes(out)

    def decrypt(self, data):
        out = bytearray(data)
        for i in range(0, len(data) // 8 * 8, 8):
            b = bytes(data[i:i + 8])
            if self.triple:
                b = decipher(encipher(decipher(b, self.k1), self.k2), self.k1)
            else:
                b = decipher(b, self.k1)
            out[i:i + 8] = b
        return bytes(out)

    def file_form(self, plain):
        head = (1).to_bytes(4, 'little') + len(plain).to_bytes(4, 'little') + self.encrypt(self.keytext)
        body = b''
        for i in range(0, len(plain), 10240):
            piece = plain[i:i + 10240]
            piece += bytes(-len(piece) % 8)
            body += self.encrypt(piece)
        return head + body


def hexs(b):
    return b.hex().upper()


if __name__ == '__main__':
    assert all(sorted(row) == list(range(16)) for box in S for row in box)
    # The tables: ordinary DES on the FIPS worked example.
    k = bytes.fromhex('133457799BBCDFF1')
    std = encipher(bytes.fromhex('0123456789ABCDEF'), schedule(k, True), True)
    assert hexs(std) == '85E813540F0AB405', hexs(std)
    assert decipher(std, schedule(k, True), True) == bytes.fromhex('0123456789ABCDEF')
    if '--openssl' in sys.argv:
        # Ordinary DES against OpenSSL's on random keys and blocks.
        for _ in range(40):
            key, block = os.urandom(8), os.urandom(8)
            ref = subprocess.run(['openssl', 'enc', '-des-ecb', '-K', key.hex(), '-nopad', '-provider', 'legacy',
                                  '-provider', 'default'], input=block, capture_output=True, check=True).stdout
            assert ref == encipher(block, schedule(key, True), True)

    cases = [
        ('12345678', b'\x00' * 8),
        ('12345678', bytes.fromhex('0123456789ABCDEF')),
        ('zenterm', b'ABCDEFGH'),
        ('KDWQ2ZLXGJSUEQO9', b'ABCDEFGH'),
        ('KDWQ2ZLXGJSUEQO9', bytes.fromhex('0123456789ABCDEF')),
        ('abcdefgh9', b'ABCDEFGH'),
    ]
    for text, block in cases:
        c = Cipher(text)
        enc = c.encrypt(block)
        assert c.decrypt(enc) == block
        print(f'{text!r:20} {hexs(block)} -> {hexs(enc)}')
    c = Cipher('KDWQ2ZLXGJSUEQO9')
    print('key check of KDWQ2ZLXGJSUEQO9:', hexs(c.encrypt(c.keytext)))
    # Most significant bit of each key byte is ignored.
    assert Cipher(bytes(b ^ 0x80 for b in b'12345678')).encrypt(b'ABCDEFGH') == Cipher('12345678').encrypt(b'ABCDEFGH')
    # File form of 20 bytes "0123456789abcdefghij".
    print('file form:', hexs(Cipher('KDWQ2ZLXGJSUEQO9').file_form(b'0123456789abcdefghij')))
