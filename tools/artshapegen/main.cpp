// Turns the checked-in preset table (resources/artshapes/artshapes.txt) into
// the stored blobs of the outline presets and a Qt resource file that lists
// them as ":/artshape/<id>".
//
//   artshapegen <table> <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads the whole table into a map of presets first and writes files only afterwards, so a
// malformed line stops the run before any output exists. The parsing helpers turn words and point
// tokens into records, and encode flattens each preset into bytes. Errors in the table go through
// fail, which names the line and ends the program with code 1. Range errors found while encoding
// name the line of the preset, because records and points do not keep their own.
struct Point {
    double x = 0, y = 0;
    int code = 0;
    double magnitude = 1;
};

struct Record {
    int type = 0;
    int anchor = 255;
    int side = 1;
    double fromX = 0, fromY = 0, toX = 0, toY = 0;
    std::vector<Point> points;
};

struct Preset {
    int mode = 0;
    std::vector<Record> records;
};

// Because it never returns, callers may go on as if the check had passed; typeCode, for one,
// dereferences its iterator right after it.
[[noreturn]] void fail(int line, const std::string& what)
{
    std::cerr << "artshapegen: line " << line << ": " << what << "\n";
    std::exit(1);
}

int typeCode(const std::string& word, int line)
{
    static const std::map<std::string, int> codes{{"polyline", 1}, {"arc", 2},     {"curve", 3},
                                                  {"circle3p", 5}, {"ellipse", 6}, {"bspline", 7}};
    const auto it = codes.find(word);
    if (it == codes.end())
        fail(line, "unknown outline type " + word);
    return it->second;
}

// A token is x,y followed by optional fields in any order: "10,20,c3,x0.5" gives x 10, y 20, code
// 3 and magnitude 0.5. Without them the code stays 0 and the magnitude 1.
Point parsePoint(const std::string& token, int line)
{
    Point p;
    std::stringstream in(token);
    std::string part;
    std::vector<std::string> parts;
    while (std::getline(in, part, ','))
        parts.push_back(part);
    if (parts.size() < 2)
        fail(line, "point without x and y: " + token);
    p.x = std::stod(parts[0]);
    p.y = std::stod(parts[1]);
    for (size_t i = 2; i < parts.size(); ++i) {
        if (parts[i].size() > 1 && parts[i][0] == 'c')
            p.code = std::stoi(parts[i].substr(1));
        else if (parts[i].size() > 1 && parts[i][0] == 'x')
            p.magnitude = std::stod(parts[i].substr(1));
        else
            fail(line, "bad point field " + parts[i]);
    }
    // The code is stored in a single byte by encode, hence the limit.
    if (p.code < 0 || p.code > 255)
        fail(line, "weight code out of range");
    return p;
}

// Coordinates are stored as unsigned 16-bit tenths, so 12.34 becomes 123 and the largest value is
// 6553.5. The check comes after rounding: -0.04 still passes as 0, while -0.1 is refused.
uint16_t tenths(double v, int line)
{
    const long t = std::lround(v * 10);
    if (t < 0 || t > 0xFFFF)
        fail(line, "coordinate out of range");
    return uint16_t(t);
}

// Low byte first, whatever the host's byte order: 300 in tenths is 3000, written as B8 0B.
void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

// x and y in tenths, then a zero code byte, a spare byte and a zero magnitude.
void putHeaderPoint(std::vector<uint8_t>& out, double x, double y, int line)
{
    put16(out, tenths(x, line));
    put16(out, tenths(y, line));
    out.insert(out.end(), {0, 0, 0, 0});
}

// The blob is a mode byte and a record count, then for each record 38 fixed bytes and 8 bytes per
// point. One record with two points therefore takes 2 + 38 + 16 = 56 bytes.
std::vector<uint8_t> encode(int id, const Preset& preset, int line)
{
    std::vector<uint8_t> out{uint8_t(preset.mode), uint8_t(preset.records.size())};
    for (const Record& r : preset.records) {
        out.push_back(uint8_t(r.type));
        out.push_back(uint8_t(r.anchor));
        out.push_back(uint8_t(r.side));
        out.push_back(0);
        putHeaderPoint(out, r.fromX, r.fromY, line);
        putHeaderPoint(out, r.toX, r.toY, line);
        // These two header points are the same in every record and do not come from the table.
        putHeaderPoint(out, 0, 0, line);
        putHeaderPoint(out, 300, 300, line);
        // The count has one byte; a larger one would wrap and no longer match the points that
        // follow.
        if (r.points.size() > 255)
            fail(line, "too many points");
        out.push_back(uint8_t(r.points.size()));
        out.push_back(id == 537 ? 6 : 5); // a byte that nothing reads
        for (const Point& p : r.points) {
            put16(out, tenths(p.x, line));
            put16(out, tenths(p.y, line));
            out.push_back(uint8_t(p.code));
            out.push_back(0);
            // Magnitudes are kept in hundredths, so the default 1 is stored as 100.
            const long m = std::lround(p.magnitude * 100);
            if (m < 0 || m > 0xFFFF)
                fail(line, "magnitude out of range");
            put16(out, uint16_t(m));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: artshapegen <table> <output folder>\n";
        return 2;
    }
    std::ifstream table(argv[1]);
    if (!table) {
        std::cerr << "artshapegen: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::string folder = argv[2];

    std::map<int, Preset> presets;
    std::map<int, int> presetLine;
    int current = -1;
    std::string text;
    int line = 0;
    while (std::getline(table, text)) {
        ++line;
        // Only a line that is quite empty or has # as its first character is skipped; one holding
        // just spaces reaches the unknown-line failure below.
        if (text.empty() || text[0] == '#')
            continue;
        std::stringstream in(text);
        std::string word;
        in >> word;
        if (word == "preset") {
            int mode = 0;
            if (!(in >> current >> mode) || presets.count(current))
                fail(line, "bad or repeated preset line");
            presets[current].mode = mode;
            presetLine[current] = line;
        } else if (word == "record") {
            if (current < 0)
                fail(line, "record before any preset");
            Record r;
            std::string type, anchor, colon;
            // The colon must stand alone between spaces, as in "record arc - 1 0 0 300 300 : 10,20
            // 30,40"; what follows it is read as points.
            if (!(in >> type >> anchor >> r.side >> r.fromX >> r.fromY >> r.toX >> r.toY >> colon) || colon != ":")
                fail(line, "bad record line");
            r.type = typeCode(type, line);
            r.anchor = anchor == "-" ? 255 : std::stoi(anchor);
            std::string token;
            while (in >> token)
                r.points.push_back(parsePoint(token, line));
            presets[current].records.push_back(r);
        } else {
            fail(line, "unknown line " + word);
        }
    }

    std::ofstream qrc(folder + "/artshapes.qrc");
    qrc << "<RCC>\n  <qresource prefix=\"/artshape\">\n";
    // The map is sorted, so the list comes out in ascending id order however the table is
    // arranged.
    for (const auto& [id, preset] : presets) {
        const std::vector<uint8_t> bytes = encode(id, preset, presetLine[id]);
        const std::string name = std::to_string(id) + ".bin";
        std::ofstream blob(folder + "/" + name, std::ios::binary);
        blob.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A missing output folder shows up here too, since a stream that failed to open stays
        // failed after the write.
        if (!blob) {
            std::cerr << "artshapegen: cannot write " << name << "\n";
            return 1;
        }
        // The alias drops the .bin ending from the resource path, and the file name is relative to
        // the folder of the .qrc file.
        qrc << "    <file alias=\"" << id << "\">" << name << "</file>\n";
    }
    qrc << "  </qresource>\n</RCC>\n";
    return qrc ? 0 : 1;
}
