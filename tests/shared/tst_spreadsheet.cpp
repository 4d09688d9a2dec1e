/*
 * Tests the spreadsheet export and import code as one Qt test class. Exports made with writeXlsx
 * or writeTemplateXlsx are read back with readSheet, and their styles.xml and worksheet parts are
 * inspected through ZipReader and a small streaming XML scanner. Hand-built .xlsx archives,
 * written with minizip's zip API, give the reader unusual layouts to handle. numberText
 * formatting, the folder chosen by exportfiles::newFilePath and the result of
 * exportfiles::openWithDesktop are also checked, by swapping HOME, XDG_CONFIG_HOME or PATH around
 * a single call. Every generated file lives in the one QTemporaryDir created by initTestCase, so
 * file names repeat across tests and data rows.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <zip.h>

#include "exportfiles.h"
#include "sheetgrid.h"
#include "sheetreader.h"
#include "xlsxexport.h"
#include "zipreader.h"

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QStringList>;
using Entries = QList<std::pair<QString, QByteArray>>;

// Folder of sample workbooks, taken from the FIXTURES_DIR macro; readsFilesOfOtherPrograms and
// readFailures read contacts.xls and contacts.xlsx from it.
const QString Fixtures = QStringLiteral(FIXTURES_DIR);

// Writes each entry as a deflated member, in list order. Once ok turns false, the && chain stops
// opening further entries, so a failure anywhere yields false without later writes.
bool writeZip(const QString &path, const Entries &entries)
{
    // APPEND_STATUS_CREATE asks minizip for a new archive at path; encodeName converts the path to
    // the local 8-bit form that the C API takes.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &[name, data] : entries) {
        ok = ok
            && zipOpenNewFileInZip64(zip, name.toUtf8().constData(), nullptr, nullptr, 0,
                                     nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0)
                == ZIP_OK
            && zipWriteInFileInZip(zip, data.constData(), unsigned(data.size())) == ZIP_OK
            && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose is evaluated before ok, so the handle is closed even after an entry failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Wraps row markup in a minimal worksheet using the transitional main namespace; plainWorkbook and
// findsXlsxPartsThroughRelationships both build sheets with it.
QByteArray worksheetXml(const QString &sheetData)
{
    return (u"<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            u"<sheetData>" + sheetData + u"</sheetData></worksheet>").toUtf8();
}

// A workbook with one sheet "Data" laid out the usual way.
Entries plainWorkbook(const QString &sheetData, const QString &sharedStrings)
{
    // The chain the reader must follow: _rels/.rels points to xl/workbook.xml, its only sheet
    // "Data" maps through rId1 to worksheets/sheet1.xml, and rId2 names sharedStrings.xml.
    Entries entries = {
        {u"_rels/.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)"},
        {u"xl/workbook.xml"_s,
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
        {u"xl/_rels/workbook.xml.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>)"},
        {u"xl/worksheets/sheet1.xml"_s, worksheetXml(sheetData)},
    };
    // The shared strings part is added even when sharedStrings is empty, which gives an empty
    // <sst> for rows that use only inline strings.
    entries.append({u"xl/sharedStrings.xml"_s,
                    (u"<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                     + sharedStrings + u"</sst>").toUtf8()});
    return entries;
}

// Collects the attributes of every start element with the given local name, at any depth and in
// document order; namespaces are not compared. QXmlStreamReader reports atEnd on a parse error, so
// malformed XML yields only the elements before the error.
QList<QXmlStreamAttributes> elements(const QByteArray &xml, QLatin1StringView name)
{
    QList<QXmlStreamAttributes> found;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            found.append(reader.attributes());
    }
    return found;
}

// What a cell format (an <xf> of <cellXfs>) in styles.xml amounts to.
struct CellFormat {
    // Format code looked up from numFmtId; stays empty when the id is neither 49 nor declared by a
    // <numFmt>.
    QString numberFormat;
    // True only when the xf's <alignment> has wrapText="1".
    bool wrap = false;
    // The rgb of the <color> inside the xf's font, or empty when that font has none.
    QString fontColor;
};

// The first pass maps numFmtId to formatCode. The second pass keeps fonts in order, so fontId
// indexes fontColors, and turns each <xf> under cellXfs into one CellFormat, in order, so a cell's
// s attribute indexes the result. For example, fonts [no color, FFFF0000] and an xf with
// fontId="1" give fontColor "FFFF0000".
QList<CellFormat> cellFormats(const QByteArray &stylesXml)
{
    QHash<QString, QString> numberFormats{{u"49"_s, u"@"_s}}; // built-in text format
    for (const QXmlStreamAttributes &format : elements(stylesXml, "numFmt"_L1))
        numberFormats.insert(format.value("numFmtId"_L1).toString(),
                             format.value("formatCode"_L1).toString());

    QStringList fontColors;
    QList<CellFormat> formats;
    QXmlStreamReader reader(stylesXml);
    // Changes only at a fonts, cellXfs or cellStyleXfs start tag; tracking cellStyleXfs keeps its
    // <xf> and <alignment> elements out of formats.
    QStringView section;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == u"fonts" || name == u"cellXfs" || name == u"cellStyleXfs")
            section = name;
        else if (section == u"fonts" && name == u"font")
            fontColors.append(QString());
        else if (section == u"fonts" && name == u"color")
            fontColors.back() = attributes.value("rgb"_L1).toString();
        else if (section == u"cellXfs" && name == u"xf")
            formats.append({numberFormats.value(attributes.value("numFmtId"_L1).toString()), false,
                            fontColors.value(attributes.value("fontId"_L1).toInt())});
        else if (section == u"cellXfs" && name == u"alignment")
            formats.back().wrap = attributes.value("wrapText"_L1) == u"1";
    }
    return formats;
}

// Reads one member of the archive at path; when read yields no value, an empty array is returned,
// and the checks then fail on content instead.
QByteArray zipEntry(const QString &path, const QString &name)
{
    const std::optional<QByteArray> data = ZipReader(path).read(name);
    return data.value_or(QByteArray());
}

} // namespace

// Each private slot is a test; a slot with the _data suffix supplies rows to the slot of the same
// name without it.
class TestSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void exportReadsBackUnchanged();
    void exportSheetName_data();
    void exportSheetName();
    void exportStoresTextColumns();
    void exportTemplate();
    void exportFailureLeavesNoFile_data();
    void exportFailureLeavesNoFile();
    void exportsGoToTheUsersOwnFolder();
    void openerTellsWhetherAProgramTookTheFile_data();
    void openerTellsWhetherAProgramTookTheFile();

    void readsFilesOfOtherPrograms_data();
    void readsFilesOfOtherPrograms();
    void readsXlsxCells_data();
    void readsXlsxCells();
    void findsXlsxPartsThroughRelationships();
    void readFailures_data();
    void readFailures();
    void numberText_data();
    void numberText();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Created once for the whole run; QTemporaryDir removes it with its contents when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

void TestSpreadsheet::initTestCase()
{
    // Runs before every test; without a usable directory, no later file path would work.
    QVERIFY(m_dir.isValid());
}

// Every value must come back as the same string: leading zeros, a fully empty row, LF and CRLF
// line breaks, spaces at both ends, text shaped like an _xHHHH_ escape, and text that looks like a
// formula, a number or a boolean.
void TestSpreadsheet::exportReadsBackUnchanged()
{
    const SheetTable table{
        u"Assets 资产"_s,
        {u"资产编号"_s, u"名称"_s, u"备注"_s},
        {
            {u"00012"_s, u"笔记本电脑"_s, QString()},
            {QString(), QString(), QString()},
            {u"007"_s, QString(), u"it's\nfine"_s},
            {u" 两端空格 "_s, u"a\r\nb"_s, u"_x0041_"_s},
            {u"=1+1"_s, u"12.50"_s, u"TRUE"_s},
        },
    };
    const QString file = path(u"roundtrip.xlsx"_s);
    QString error;
    QVERIFY2(writeXlsx(table, file, &error), qPrintable(error));

    SheetTable read;
    // Excel compares sheet names ignoring case, and so does the reader.
    QVERIFY2(readSheet(file, u"ASSETS 资产"_s, &read, &error), qPrintable(error));
    QCOMPARE(read.name, table.name);
    QCOMPARE(read.headers, table.headers);
    QCOMPARE(read.rows, table.rows);
}

void TestSpreadsheet::exportSheetName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");

    // Nine characters plus 31 x's make 40. The expected name keeps 9 + 22 = 31 characters, with
    // the slash replaced by an underscore.
    const QString forty = u"固定资产/设备清单"_s + QString(31, u'x');
    QTest::newRow("slash and forty characters") << forty << (u"固定资产_设备清单"_s + QString(22, u'x'));
    QTest::newRow("every forbidden character") << u"a[b]c:d*e?f/g\\h"_s << u"a_b_c_d_e_f_g_h"_s;
    QTest::newRow("empty") << QString() << u"Sheet1"_s;
    QTest::newRow("only apostrophes and spaces") << u"' '"_s << u"Sheet1"_s;
    QTest::newRow("apostrophes at the ends") << u"'盘点'"_s << u"盘点"_s;
    // A character outside the BMP must not be cut in half at the limit.
    QTest::newRow("surrogate pair at the limit")
        << (QString(30, u'a') + u"𠀀b"_s) << QString(30, u'a');
}

// Checks excelSheetName directly, then checks that writeXlsx, given the raw title, stores the
// sanitized name, so readSheet finds the sheet under that name. Each row overwrites named.xlsx.
void TestSpreadsheet::exportSheetName()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(excelSheetName(title), name);

    const QString file = path(u"named.xlsx"_s);
    QString error;
    QVERIFY2(writeXlsx({title, {u"h"_s}, {}}, file, &error), qPrintable(error));
    SheetTable read;
    QVERIFY2(readSheet(file, name, &read, &error), qPrintable(error));
    QCOMPARE(read.name, name);
}

// One <col> must cover columns 1 to 3 with a wrapping text ("@") style. All six cells, three
// headers and three values, must be stored as strings with such a style, so "1", "2" and "3" stay
// text when opened in Excel.
void TestSpreadsheet::exportStoresTextColumns()
{
    const QString file = path(u"format.xlsx"_s);
    QString error;
    QVERIFY2(writeXlsx({u"T"_s, {u"a"_s, u"b"_s, u"c"_s}, {{u"1"_s, u"2"_s, u"3"_s}}}, file, &error),
             qPrintable(error));
    const QList<CellFormat> formats = cellFormats(zipEntry(file, u"xl/styles.xml"_s));
    const QByteArray sheet = zipEntry(file, u"xl/worksheets/sheet1.xml"_s);

    const QList<QXmlStreamAttributes> columns = elements(sheet, "col"_L1);
    QCOMPARE(columns.size(), 1);
    QCOMPARE(columns[0].value("min"_L1), u"1");
    QCOMPARE(columns[0].value("max"_L1), u"3");
    // Excel stores a width of 15 characters with 5 pixels of padding: 15 + 5/7.
    QCOMPARE(columns[0].value("width"_L1), u"15.7109375");
    // A missing or unknown style index gives a default CellFormat, so the comparison below fails
    // instead of crashing.
    const CellFormat columnFormat = formats.value(columns[0].value("style"_L1).toInt());
    QCOMPARE(columnFormat.numberFormat, u"@"_s);
    QVERIFY(columnFormat.wrap);

    const QList<QXmlStreamAttributes> cells = elements(sheet, "c"_L1);
    QCOMPARE(cells.size(), 6);
    for (const QXmlStreamAttributes &cell : cells) {
        // Either shared or inline strings are accepted; the test fixes only that no cell is
        // numeric.
        QVERIFY(cell.value("t"_L1) == u"s" || cell.value("t"_L1) == u"inlineStr");
        const CellFormat format = formats.value(cell.value("s"_L1).toInt());
        QCOMPARE(format.numberFormat, u"@"_s);
        QVERIFY(format.wrap);
    }
}

// Unlike a data export, a template writes one <col> per column. A column given no width gets
// 15.7109375, the same default seen in exportStoresTextColumns, while the 20 and 8 columns get
// 20.7109375 and 8.7109375.
void TestSpreadsheet::exportTemplate()
{
    const QList<SheetColumn> columns{
        {u"资产编号"_s, true, 20},
        {u"名称"_s, true},
        {u"备注"_s, false, 8},
    };
    const QString file = path(u"template.xlsx"_s);
    QString error;
    QVERIFY2(writeTemplateXlsx(u"联系人"_s, columns, file, &error), qPrintable(error));

    SheetTable read;
    QVERIFY2(readSheet(file, u"联系人"_s, &read, &error), qPrintable(error));
    QCOMPARE(read.headers, QStringList({u"资产编号"_s, u"名称"_s, u"备注"_s}));
    QVERIFY(read.rows.isEmpty());

    const QList<CellFormat> formats = cellFormats(zipEntry(file, u"xl/styles.xml"_s));
    const QByteArray sheet = zipEntry(file, u"xl/worksheets/sheet1.xml"_s);
    const QList<QXmlStreamAttributes> widths = elements(sheet, "col"_L1);
    QCOMPARE(widths.size(), 3);
    const QStringList expectedWidths{u"20.7109375"_s, u"15.7109375"_s, u"8.7109375"_s};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(widths[i].value("width"_L1), expectedWidths[i]);
        QCOMPARE(formats.value(widths[i].value("style"_L1).toInt()).numberFormat, u"@"_s);
    }
    const QList<QXmlStreamAttributes> headers = elements(sheet, "c"_L1);
    QCOMPARE(headers.size(), 3);
    // The two columns whose second field is true must have header font color FFFF0000; the one
    // with false has no color.
    const QStringList colors{u"FFFF0000"_s, u"FFFF0000"_s, QString()};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(formats.value(headers[i].value("s"_L1).toInt()).fontColor, colors[i]);
}

void TestSpreadsheet::exportFailureLeavesNoFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<SheetTable>("table");

    // Both failures must be caught: a destination folder that does not exist, and a single cell
    // one character over the limit.
    QTest::newRow("folder missing")
        << path(u"no-such-folder/out.xlsx"_s) << SheetTable{u"T"_s, {u"a"_s}, {}};
    // Excel's limit for one cell is 32767 characters.
    QTest::newRow("cell too long")
        << path(u"long.xlsx"_s) << SheetTable{u"T"_s, {u"a"_s}, {{QString(32768, u'x')}}};
}

// A failed export must return false, give a non-empty message, and leave nothing at the
// destination, not even a partly written file.
void TestSpreadsheet::exportFailureLeavesNoFile()
{
    QFETCH(QString, file);
    QFETCH(SheetTable, table);
    QString error;
    QVERIFY(!writeXlsx(table, file, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(file));
}

void TestSpreadsheet::readsFilesOfOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<Rows>("rows");

    // Both fixtures hold the same workbook, see fixtures/make_contacts.sh; the dates were
    // entered as dates and read back as Excel's day numbers.
    const QStringList headers{u"编号"_s, u"姓名"_s, u"电话"_s, u"年龄"_s, u"入职日期"_s, u"备注"_s};
    // Leading zeros, a phone number and 28.5 must come back as typed; the empty cells inside a row
    // come back as empty strings.
    const Rows rows{
        {u"001"_s, u"张三"_s, u"13800138000"_s, u"35"_s, u"45047"_s, u"北京"_s},
        {u"002"_s, u"李四"_s, u"010-12345678"_s, u"28.5"_s, u"36525"_s, QString()},
        {u"003"_s, u"王五"_s, u"12.5"_s, QString(), QString(), QString()},
    };
    const QStringList note{u"请在“联系人”表中填写"_s};
    // Each fixture gives two rows. The 联系人 sheet has six headers and three rows; the 说明 sheet has
    // a single cell, which becomes the only header, and no data rows.
    for (const QString &name : {u"contacts.xls"_s, u"contacts.xlsx"_s}) {
        const QString file = Fixtures + u'/' + name;
        QTest::addRow("%s", qPrintable(name)) << file << u"联系人"_s << headers << rows;
        QTest::addRow("%s second sheet", qPrintable(name)) << file << u"说明"_s << note << Rows();
    }
}

void TestSpreadsheet::readsFilesOfOtherPrograms()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QStringList, headers);
    QFETCH(Rows, rows);

    SheetTable table;
    QString error;
    QVERIFY2(readSheet(file, sheet, &table, &error), qPrintable(error));
    QCOMPARE(table.name, sheet);
    QCOMPARE(table.headers, headers);
    QCOMPARE(table.rows, rows);
}

void TestSpreadsheet::readsXlsxCells_data()
{
    QTest::addColumn<QString>("sheetData");
    QTest::addColumn<QString>("sharedStrings");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<Rows>("rows");

    // Rich-text runs are joined (山 + 田), and the phonetic guide in <rPh> is left out. _x000D_
    // becomes a carriage return, and _x005F_ escapes the underscore, so _x005F_x0041_ becomes the
    // literal _x0041_. xml:space="preserve" keeps both spaces.
    QTest::newRow("shared strings: rich text, phonetic guide, escapes")
        << uR"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>
<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c></row>)"_s
        << uR"(<si><t>名称</t></si>
<si><r><t>山</t></r><r><rPr><b/></rPr><t>田</t></r><rPh sb="0" eb="2"><t>ヤマダ</t></rPh><phoneticPr fontId="1"/></si>
<si><t>a_x000D_b_x005F_x0041_</t></si><si><t xml:space="preserve"> 两端 </t></si>)"_s
        << QStringList{u"名称"_s, u"山田"_s} << Rows{{u"a\rb_x0041_"_s, u" 两端 "_s}};

    // Inline runs are joined; t="b" gives TRUE or FALSE. Error and str formula cells give their
    // cached <v> text, never the formula.
    QTest::newRow("inline strings, booleans, errors, formula text")
        << uR"(<row r="1"><c r="A1" t="inlineStr"><is><t>甲</t></is></c>
<c r="B1" t="inlineStr"><is><r><t>乙</t></r><r><t>丙</t></r></is></c>
<c r="C1" t="inlineStr"><is><t>丁</t></is></c><c r="D1" t="inlineStr"><is><t>戊</t></is></c></row>
<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2" t="b"><v>0</v></c>
<c r="C2" t="e"><f>1/0</f><v>#DIV/0!</v></c><c r="D2" t="str"><f>A1</f><v>甲</v></c></row>)"_s
        << QString() << QStringList{u"甲"_s, u"乙丙"_s, u"丁"_s, u"戊"_s}
        << Rows{{u"TRUE"_s, u"FALSE"_s, u"#DIV/0!"_s, u"甲"_s}};

    // 1.3800138E10 must be written out in full, 12.50 loses its trailing zero, and the styled day
    // number 45047.5 stays a number. The cached 0.30000000000000004 shortens to 0.3, as numberText
    // does.
    QTest::newRow("numbers")
        << uR"(<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="B1" t="inlineStr"><is><t>b</t></is></c>
<c r="C1" t="inlineStr"><is><t>c</t></is></c><c r="D1" t="inlineStr"><is><t>d</t></is></c></row>
<row r="2"><c r="A2"><v>1.3800138E10</v></c><c r="B2" t="n"><v>12.50</v></c>
<c r="C2" s="3"><v>45047.5</v></c><c r="D2"><f>0.1+0.2</f><v>0.30000000000000004</v></c></row>)"_s
        << QString() << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}
        << Rows{{u"13800138000"_s, u"12.5"_s, u"45047.5"_s, u"0.3"_s}};

    // The first row present, row 2, gives the headers, with B2 empty. AA is column 27, so row 4
    // has index 1 = "5", 24 empties and index 26 = "27". The missing row 3 becomes three empty
    // cells, the header width. Row 5 has no r and follows row 4; its cells without r follow the
    // previous one. Row 7, holding only an empty cell, does not appear.
    QTest::newRow("cells placed by reference, or after the previous one")
        << uR"(<row r="2"><c r="A2" t="inlineStr"><is><t>h1</t></is></c><c r="C2" t="inlineStr"><is><t>h3</t></is></c></row>
<row r="4"><c r="B4"><v>5</v></c><c r="AA4"><v>27</v></c></row>
<row><c r="A5"><v>6</v></c><c><v>7</v></c><c/><c><v>9</v></c></row>
<row r="7"><c r="C7"/></row>)"_s
        << QString() << QStringList{u"h1"_s, QString(), u"h3"_s}
        << Rows{
               {QString(), QString(), QString()},
               QStringList{QString(), u"5"_s} + QList<QString>(24) + QStringList{u"27"_s},
               {u"6"_s, u"7"_s, QString(), u"9"_s},
           };
}

void TestSpreadsheet::readsXlsxCells()
{
    QFETCH(QString, sheetData);
    QFETCH(QString, sharedStrings);
    QFETCH(QStringList, headers);
    QFETCH(Rows, rows);

    const QString file = path(u"cells.xlsx"_s);
    // Clears the archive left by the previous data row before writing this row's workbook.
    QFile::remove(file);
    QVERIFY(writeZip(file, plainWorkbook(sheetData, sharedStrings)));
    SheetTable table;
    QString error;
    QVERIFY2(readSheet(file, u"Data"_s, &table, &error), qPrintable(error));
    QCOMPARE(table.headers, headers);
    QCOMPARE(table.rows, rows);
}

void TestSpreadsheet::findsXlsxPartsThroughRelationships()
{
    // Parts away from the usual places, strict-schema relationship names, an absolute
    // target, and the wanted sheet second.
    const Entries entries{
        {u"_rels/.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="r1" Type="http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument" Target="book/main.xml"/>
</Relationships>)"},
        {u"book/main.xml"_s,
         R"(<workbook xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main" xmlns:rel="http://purl.oclc.org/ooxml/officeDocument/relationships">
<sheets><sheet name="First" sheetId="1" rel:id="a"/><sheet name="Wanted" sheetId="2" rel:id="b"/></sheets></workbook>)"},
        {u"book/_rels/main.xml.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="a" Type="http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet" Target="first.xml"/>
<Relationship Id="b" Type="http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet" Target="/data/wanted.xml"/>
<Relationship Id="s" Type="http://purl.oclc.org/ooxml/officeDocument/relationships/sharedStrings" Target="../strings/all.xml"/>
</Relationships>)"},
        {u"book/first.xml"_s, worksheetXml(uR"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)"_s)},
        {u"data/wanted.xml"_s, worksheetXml(uR"(<row r="1"><c r="A1" t="s"><v>1</v></c></row>
<row r="2"><c r="A2"><v>2</v></c></row>)"_s)},
        {u"strings/all.xml"_s,
         R"(<sst xmlns="http://purl.oclc.org/ooxml/spreadsheetml/main"><si><t>wrong</t></si><si><t>right</t></si></sst>)"},
    };
    const QString file = path(u"elsewhere.xlsx"_s);
    QVERIFY(writeZip(file, entries));
    SheetTable table;
    QString error;
    QVERIFY2(readSheet(file, u"Wanted"_s, &table, &error), qPrintable(error));
    QCOMPARE(table.headers, QStringList{u"right"_s});
    QCOMPARE(table.rows, Rows{{u"2"_s}});
}

void TestSpreadsheet::readFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("message");

    // Writes a file into the temporary folder and returns its full path. qFatal ends the whole run
    // if the file cannot be written exactly.
    const auto write = [this](const QString &name, const QByteArray &data) {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    };
    // Returns the first size bytes of a fixture; the rows below use 600 bytes to build truncated
    // .xls and .xlsx files.
    const auto head = [](const QString &fixture, qsizetype size) {
        QFile file(Fixtures + u'/' + fixture);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        return file.read(size);
    };
    const QString notWorkbook = u"不是 Excel 工作簿"_s;

    // Each message only has to be contained in the error. A missing sheet must be named in it, and
    // every kind of file that is not a workbook shares the notWorkbook text.
    QTest::newRow("missing file") << path(u"absent.xlsx"_s) << u"联系人"_s << u"不存在"_s;
    QTest::newRow("text named .xls")
        << write(u"text.xls"_s, "编号,姓名\n001,张三\n"_ba) << u"联系人"_s << notWorkbook;
    QTest::newRow("text named .xlsx")
        << write(u"text.xlsx"_s, "编号,姓名\n001,张三\n"_ba) << u"联系人"_s << notWorkbook;
    QTest::newRow("empty file") << write(u"empty.xlsx"_s, {}) << u"联系人"_s << notWorkbook;
    QTest::newRow("cut-off .xlsx")
        << write(u"cut.xlsx"_s, head(u"contacts.xlsx"_s, 600)) << u"联系人"_s << notWorkbook;
    QTest::newRow("cut-off .xls")
        << write(u"cut.xls"_s, head(u"contacts.xls"_s, 600)) << u"联系人"_s << notWorkbook;

    // A valid zip holding only readme.txt, to check that a zip container alone is not taken as a
    // workbook.
    const QString otherZip = path(u"other.xlsx"_s);
    if (!writeZip(otherZip, {{u"readme.txt"_s, "hello"_ba}}))
        qFatal("cannot write %s", qPrintable(otherZip));
    QTest::newRow("zip that is no workbook") << otherZip << u"联系人"_s << notWorkbook;

    QTest::newRow("missing sheet in .xls")
        << Fixtures + u"/contacts.xls"_s << u"资产卡片"_s << u"资产卡片"_s;
    QTest::newRow("missing sheet in .xlsx")
        << Fixtures + u"/contacts.xlsx"_s << u"资产卡片"_s << u"资产卡片"_s;
}

void TestSpreadsheet::readFailures()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QString, message);

    SheetTable table;
    QString error;
    QVERIFY(!readSheet(file, sheet, &table, &error));
    // The error is also the failure message, so a wrong wording shows in the test log.
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestSpreadsheet::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("integer") << 12.0 << u"12"_s;
    QTest::newRow("decimal") << 12.5 << u"12.5"_s;
    QTest::newRow("negative") << -45047.25 << u"-45047.25"_s;
    QTest::newRow("phone number") << 13800138000.0 << u"13800138000"_s;
    // The sum carries binary noise at the 17th significant digit and must print as 0.3.
    QTest::newRow("binary noise") << 0.1 + 0.2 << u"0.3"_s;
    // The expected text keeps 15 significant digits and pads the rest with zeros:
    // 110101199001011234 becomes 110101199001011000.
    QTest::newRow("eighteen digits, as Excel keeps them")
        << 110101199001011234.0 << u"110101199001011000"_s;
    QTest::newRow("small") << 0.000001 << u"0.000001"_s;
    // 0.000001 prints as a plain decimal, while 1e-7 and 1e21 switch to exponent form with a
    // two-digit exponent and a sign.
    QTest::newRow("tiny") << 1e-7 << u"1e-07"_s;
    QTest::newRow("huge") << 1e21 << u"1e+21"_s;
    // The sign of negative zero is dropped.
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
}

void TestSpreadsheet::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    // The global-scope qualifier picks the free function, not this slot of the same name.
    QCOMPARE(::numberText(value), text);
}

void TestSpreadsheet::exportsGoToTheUsersOwnFolder()
{
    // HOME and XDG_CONFIG_HOME point into a fresh folder during the one call, so any per-user
    // folder derived from them falls inside it. Both are restored before any check, so a failing
    // check leaves the environment as it was.
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    const QByteArray realConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u".config"_s)));
    const QString path = exportfiles::newFilePath(u"资产/登记 查询"_s, u".xlsx"_s);
    qputenv("HOME", realHome);
    // qgetenv returns a null array for an unset variable; in that case XDG_CONFIG_HOME is unset
    // again instead of being set to empty.
    realConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", realConfig);
    // In this user's documents, not in the temporary folder all users share.
    QVERIFY2(path.startsWith(home.filePath(u"Documents/固定资产导出/资产_登记_查询_"_s)), qPrintable(path));
    QVERIFY(path.endsWith(u".xlsx"_s));
    QVERIFY(QFileInfo(path).dir().exists());
}

void TestSpreadsheet::openerTellsWhetherAProgramTookTheFile_data()
{
    // Exit 0 counts as opened, and any non-zero exit counts as not opened. An opener still running
    // must count as opened.
    QTest::addColumn<QString>("opener"); // the desktop's xdg-open, as a script; empty: none installed
    QTest::addColumn<bool>("opened");
    QTest::newRow("a program took it") << "exit 0" << true;
    QTest::newRow("no program for the type") << "echo 'no method' >&2; exit 3" << false;
    QTest::newRow("the program failed") << "exit 4" << false;
    QTest::newRow("the program stays in front") << "/bin/sleep 8" << true;
    QTest::newRow("no xdg-open") << "" << false;
}

// Writes a /bin/sh stub named xdg-open into its own folder, makes it executable, and makes that
// folder the whole PATH, so the stub (or nothing, for an empty opener) is what gets found.
// /bin/sleep is given in full because PATH holds only that folder. PATH is restored before the
// comparison.
void TestSpreadsheet::openerTellsWhetherAProgramTookTheFile()
{
#if !defined(Q_OS_UNIX) || defined(Q_OS_MACOS)
    QSKIP("xdg-open is the X11 desktops' opener");
#endif
    QFETCH(QString, opener);
    QFETCH(bool, opened);
    QTemporaryDir bin;
    if (!opener.isEmpty()) {
        QFile script(bin.filePath(u"xdg-open"_s));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + opener.toUtf8() + "\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    // The file to open is never created; only the opener's result is checked.
    const bool result = exportfiles::openWithDesktop(bin.filePath(u"list.xlsx"_s));
    qputenv("PATH", path);
    QCOMPARE(result, opened);
}

// Runs the tests under a QCoreApplication. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_spreadsheet.moc"
