/*
 * Decompresses a gzip file member by member with a small bit-level inflater, and checks each
 * member against the CRC-32 and size stored after its deflate stream. inflate parses each member's
 * header and gives the Inflater the offset where the compressed data starts. It then reads the
 * trailer at the offset where the Inflater stopped. The Inflater pulls bits least significant
 * first through a 32-bit buffer, builds canonical Huffman tables from code lengths, and decodes
 * stored, fixed and dynamic blocks into one output array. A read past the input sets a sticky
 * broken flag that callers check, and any error empties the result and fills error.
 */
#include "gzipreader.h"

#include <QList>
#include <QtEndian>

namespace {

// Table-free CRC-32: each byte is XORed into the low bits, then eight shift steps fold in the
// polynomial whenever the low bit is set; the register starts and ends inverted.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xedb88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

// A plain inflater (RFC 1951), slow and short: a check, not a tool.
class Inflater
{
public:
    Inflater(const QByteArray &in, qsizetype at) : in(in), at(at) {}

    // False on a stream that breaks the format or runs past the input.
    bool run(QByteArray *out);
    qsizetype end() const { return at; }

private:
    // count[len] is the number of symbols with code length len, with index 0 unused; symbol lists
    // the symbols in code order, shortest codes first and by value within a length.
    struct Huffman
    {
        QList<int> count = QList<int>(16, 0);
        QList<int> symbol;
    };

    int bits(int n);
    void build(Huffman *h, const QList<int> &lengths);
    int decode(const Huffman &h);
    bool codes(const Huffman &lengths, const Huffman &distances, QByteArray *out);
    bool dynamicTables(Huffman *lengths, Huffman *distances);

    // A reference: the Inflater must not outlive the array it reads.
    const QByteArray &in;
    qsizetype at;
    quint32 buffer = 0;
    int held = 0;
    // Set when input runs out or no code matches, and never cleared, so callers can check it once
    // after several reads.
    bool broken = false;
};

int Inflater::bits(int n)
{
    // Refills a byte at a time above the bits held, so bits come out least significant first; at
    // end of input it returns 0 and leaves the error in broken. Example: with held 3 and n 5, one
    // byte is loaded (held 11), the low 5 bits are returned and 6 stay.
    while (held < n) {
        if (at >= in.size()) {
            broken = true;
            return 0;
        }
        buffer |= quint32(quint8(in[at++])) << held;
        held += 8;
    }
    const int value = int(buffer & ((1u << n) - 1));
    buffer >>= n;
    held -= n;
    return value;
}

void Inflater::build(Huffman *h, const QList<int> &lengths)
{
    h->count.fill(0);
    for (int length : lengths)
        ++h->count[length];
    // Length 0 marks an unused symbol, which takes no code.
    h->count[0] = 0;
    QList<int> offsets(16, 0);
    // offsets[len] is where symbols of that length start in symbol: with 2 symbols of length 2 and
    // 3 of length 3, the length-3 symbols start at 2.
    for (int length = 1; length < 15; ++length)
        offsets[length + 1] = offsets[length] + h->count[length];
    h->symbol = QList<int>(lengths.size(), 0);
    // Walking symbols in order keeps them sorted by value within each length, as canonical codes
    // need.
    for (int symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol])
            h->symbol[offsets[lengths[symbol]]++] = symbol;
    }
}

int Inflater::decode(const Huffman &h)
{
    // Canonical decoding one bit at a time: first is the first code of the current length and
    // index the slot of its first symbol. Example: with one length-1 and two length-2 codes, bits
    // 1 then 0 give code 2 at length 2, where first is 2, so symbol[1] is returned.
    int code = 0, first = 0, index = 0;
    for (int length = 1; length <= 15; ++length) {
        code |= bits(1);
        const int count = h.count[length];
        // An index past symbol gives -1 instead of reading out of range.
        if (code - count < first)
            return h.symbol.value(index + (code - first), -1);
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    broken = true;
    return -1;
}

bool Inflater::codes(const Huffman &lengths, const Huffman &distances, QByteArray *out)
{
    // Length symbols 257 to 285 index these tables as base plus that many extra bits; distance
    // codes from the second table work the same way. Example: symbol 266 is entry 9, base 13 with
    // one extra bit, so length 13 or 14.
    static const int lengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distanceBase[] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
        int symbol = decode(lengths);
        if (broken || symbol < 0)
            return false;
        // Below 256 is a literal byte, 256 ends the block, and anything above is a back-reference.
        if (symbol < 256) {
            out->append(char(symbol));
        } else if (symbol == 256) {
            return true;
        } else {
            symbol -= 257;
            if (symbol >= 29)
                return false;
            const int length = lengthBase[symbol] + bits(lengthExtra[symbol]);
            const int d = decode(distances);
            if (broken || d < 0 || d >= 30)
                return false;
            const int distance = distanceBase[d] + bits(distanceExtra[d]);
            // out holds only this member's output, because inflate passes a fresh array, so a
            // distance before its start is refused.
            if (distance > out->size())
                return false;
            // Copied byte by byte so a length longer than the distance repeats recent bytes: after
            // "a", distance 1 and length 4 append "aaaa".
            for (int i = 0; i < length; ++i)
                out->append(out->at(out->size() - distance));
        }
    }
}

bool Inflater::dynamicTables(Huffman *lengths, Huffman *distances)
{
    // The code-length code lengths arrive in this fixed order; the ones not sent stay 0.
    static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literalCount = bits(5) + 257;
    const int distanceCount = bits(5) + 1;
    const int codeCount = bits(4) + 4;
    QList<int> codeLengths(19, 0);
    for (int i = 0; i < codeCount; ++i)
        codeLengths[order[i]] = bits(3);
    Huffman code;
    build(&code, codeLengths);
    QList<int> all;
    while (all.size() < literalCount + distanceCount) {
        const int symbol = decode(code);
        if (broken || symbol < 0)
            return false;
        // 0 to 15 are lengths themselves; 16 repeats the previous length 3 to 6 times, 17 writes 3
        // to 10 zeros, and 18 writes 11 to 138 zeros.
        if (symbol < 16) {
            all << symbol;
            continue;
        }
        int repeat = 0, value = 0;
        if (symbol == 16) {
            if (all.isEmpty())
                return false;
            value = all.last();
            repeat = 3 + bits(2);
        } else if (symbol == 17) {
            repeat = 3 + bits(3);
        } else {
            repeat = 11 + bits(7);
        }
        while (repeat--)
            all << value;
    }
    // A repeat that runs past the announced total makes the table invalid.
    if (all.size() != literalCount + distanceCount)
        return false;
    // One run of lengths is split: the first literalCount entries are for literals and lengths,
    // the rest for distances.
    build(lengths, all.mid(0, literalCount));
    build(distances, all.mid(literalCount));
    return !broken;
}

bool Inflater::run(QByteArray *out)
{
    bool last = false;
    while (!last) {
        // The first header bit marks the last block, and blocks are decoded until it is seen.
        last = bits(1);
        const int type = bits(2);
        if (broken)
            return false;
        if (type == 0) {
            // A stored block starts on a byte boundary: leftover bits are dropped, and at already
            // points past every byte they came from.
            buffer = 0;
            held = 0;
            if (at + 4 > in.size())
                return false;
            const quint16 length = qFromLittleEndian<quint16>(in.constData() + at);
            const quint16 check = qFromLittleEndian<quint16>(in.constData() + at + 2);
            at += 4;
            // The length must equal the ones' complement of the next two bytes and must fit in the
            // input.
            if (quint16(~length) != check || at + length > in.size())
                return false;
            out->append(in.constData() + at, length);
            at += length;
        } else if (type == 1) {
            // The fixed code: 8 bits for 0-143 and 280-287, 9 bits for 144-255, 7 bits for
            // 256-279, and 5 bits for each of the 30 distance codes.
            QList<int> fixed(288, 8);
            for (int i = 144; i < 256; ++i)
                fixed[i] = 9;
            for (int i = 256; i < 280; ++i)
                fixed[i] = 7;
            Huffman lengths, distances;
            build(&lengths, fixed);
            build(&distances, QList<int>(30, 5));
            if (!codes(lengths, distances, out))
                return false;
        } else if (type == 2) {
            Huffman lengths, distances;
            if (!dynamicTables(&lengths, &distances) || !codes(lengths, distances, out))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray GzipReader::inflate(const QByteArray &file, QString *error)
{
    QByteArray out;
    qsizetype at = 0;
    while (at < file.size()) {
        // 18 is the 10-byte fixed header plus the 8-byte trailer, so a shorter remainder is
        // refused. The first three bytes must hold the signature and method.
        if (file.size() - at < 18 || quint8(file[at]) != 0x1f || quint8(file[at + 1]) != 0x8b ||
            file[at + 2] != 8) {
            *error = QStringLiteral("no gzip member at byte %1").arg(at);
            return {};
        }
        const quint8 flags = quint8(file[at + 3]);
        qsizetype start = at + 10;
        // Optional header fields are skipped in this order: flag 4 adds a field whose two-byte
        // little-endian length precedes it, and flag 2 adds two more bytes.
        if (flags & 4)
            start += 2 + qFromLittleEndian<quint16>(file.constData() + start);
        for (int flag : {8, 16}) { // a name, a comment: each ends in a zero byte
            if (flags & flag)
                start = file.indexOf('\0', start) + 1;
        }
        if (flags & 2)
            start += 2;
        QByteArray member;
        Inflater inflater(file, start);
        // end() is the byte after the last one the inflater read, which is where the 8-byte
        // trailer begins.
        if (!inflater.run(&member) || inflater.end() + 8 > file.size()) {
            *error = QStringLiteral("the member at byte %1 is not a whole deflate stream").arg(at);
            return {};
        }
        const qsizetype trailer = inflater.end();
        // The trailer holds the CRC-32 of the member's output and then its size, both
        // little-endian; the size comparison uses the quint32 cast.
        if (qFromLittleEndian<quint32>(file.constData() + trailer) != crc32(member) ||
            qFromLittleEndian<quint32>(file.constData() + trailer + 4) != quint32(member.size())) {
            *error =
                QStringLiteral("the member at byte %1 does not match its CRC or length").arg(at);
            return {};
        }
        out += member;
        at = trailer + 8;
    }
    return out;
}
