/*
 * Checks the local list of orders, a text file of GBK sections that are appended, read back,
 * listed and edited in place. The tests work on the one path that OrderInfoPath returns, so the
 * fixture removes the file before and after each test. The order number ties the functions
 * together: reading and setting a field first look for the section with exactly that number. The
 * recorder shows whether a call put a message before the user.
 */
#include "MessageRecorder.h"

#include "online/OrderInfoFile.h"
#include "platform/Gbk.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::Gbk;
using U = tagUSERINFO;
using velmora::test::MessageRecorder;

namespace {

class OrderInfo : public testing::Test {
protected:
    void SetUp() override { QFile::remove(OrderInfoPath()); }
    void TearDown() override { QFile::remove(OrderInfoPath()); }

    // Builds a complete record in which just the number and the status vary. The status is given
    // in the source's encoding and converted to GBK, as the list stores it.
    static tagUSERINFO order(const char* number, const char* status = "预约单")
    {
        tagUSERINFO record;
        record[U::OrderNumber] = number;
        record[U::FullName] = Gbk("张明");
        record[U::AccountId] = "zhang@example.com";
        record[U::Address] = Gbk("北京市");
        record[U::AlbumType] = Gbk("经典相册");
        record.quantity = 2;
        record.pageCount = 24;
        record[U::PayMode] = Gbk("银行汇款");
        record[U::SubmitDate] = "2010-05-03 14:05:06";
        record[U::OrderStatus] = Gbk(status);
        return record;
    }
    // The raw bytes of the list, or an empty array when it cannot be opened, so a missing list and
    // an empty one look the same here.
    static QByteArray content()
    {
        QFile file(OrderInfoPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MessageRecorder messages;
};

TEST_F(OrderInfo, AppendsTheSectionByteForByte)
{
    AppendOrderRecord(order("20100503000001"));
    // Fixes the order of the keys, the four blanks before each, the empty line ahead of the
    // section and the CR LF line ends. The EMAIL line is filled from the account id.
    const QByteArray expected = QByteArray("\r\n[ORDERINFORMATION]\r\n    ORDERID=20100503000001\r\n    NAME=") +
                                QByteArray::fromStdString(Gbk("张明")) +
                                "\r\n    EMAIL=zhang@example.com\r\n    ADDRESS=" +
                                QByteArray::fromStdString(Gbk("北京市")) + "\r\n    ALBUMTYPE=" +
                                QByteArray::fromStdString(Gbk("经典相册")) +
                                "\r\n    ALBUMNUM=2\r\n    PAGENUM=24\r\n    PAYMODE=" +
                                QByteArray::fromStdString(Gbk("银行汇款")) +
                                "\r\n    SUMMITDATE=2010-05-03 14:05:06\r\n    ORDERSTATUS=" +
                                QByteArray::fromStdString(Gbk("预约单")) + "\r\n[$ENDSECTION]\r\n";
    EXPECT_EQ(content(), expected);
    AppendOrderRecord(order("20100503000002"));
    // Both numbers have 14 digits, so a second section of the same size doubles the file; the
    // first one is neither replaced nor rewritten.
    EXPECT_EQ(content().size(), expected.size() * 2);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(OrderInfo, ReadsBackTheOrdersFields)
{
    AppendOrderRecord(order("20100503000001"));
    AppendOrderRecord(order("20100503000002", "已上传"));
    tagUSERINFO expected = order("20100503000002", "已上传");
    // Set by the reader and not stored in the list, so the expected record needs it added by hand.
    expected.found = 1;
    EXPECT_EQ(ReadOrderRecord("20100503000002"), expected);

    // No section of that number: only the number and the found flag.
    tagUSERINFO none;
    none[U::OrderNumber] = "20100503000009";
    // The flag is 1 even though no section matched; it says that the list could be read, not that
    // the order is in it. Test a field such as the name to learn that.
    none.found = 1;
    EXPECT_EQ(ReadOrderRecord("20100503000009"), none);
}

TEST_F(OrderInfo, WithoutAListNothingIsFound)
{
    EXPECT_EQ(ReadOrderRecord("20100503000001"), tagUSERINFO{});
    // Filled beforehand to show that the call clears the three vectors even when there is no list.
    std::vector<std::string> numbers{"x"}, dates{"x"}, types{"x"};
    ListOrderRecords(numbers, dates, types);
    EXPECT_TRUE(numbers.empty() && dates.empty() && types.empty());
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(OrderInfo, SectionsBelongToTheirExactNumber)
{
    // An address that holds another order's number does not make its
    // section that order's.
    tagUSERINFO tricky = order("20100503000002");
    tricky[U::Address] = "ORDERID=20100503000001";
    AppendOrderRecord(order("20100503000001"));
    AppendOrderRecord(tricky);
    EXPECT_EQ(ReadOrderRecord("20100503000001")[U::Address], Gbk("北京市"));
    EXPECT_EQ(ReadOrderRecord("20100503000002")[U::Address], "ORDERID=20100503000001");
    // A prefix of a number is another number.
    EXPECT_TRUE(ReadOrderRecord("2010050300000")[U::FullName].empty());
}

TEST_F(OrderInfo, LineBreaksInValuesCannotForgeLines)
{
    tagUSERINFO record = order("20100503000001");
    // The value imitates a status line and the end of the section. Writing drops its CR and LF, so
    // it stays on the NAME line as one odd name and the real status is still found.
    record[U::FullName] = "Li\r\n    ORDERSTATUS=paid\r\n[$ENDSECTION]";
    AppendOrderRecord(record);
    const tagUSERINFO read = ReadOrderRecord("20100503000001");
    EXPECT_EQ(read[U::FullName], "Li    ORDERSTATUS=paid[$ENDSECTION]");
    EXPECT_EQ(read[U::OrderStatus], Gbk("预约单"));
}

// The three vectors run in parallel: an index names the same section in each. A section without a
// date or a type adds an empty string, otherwise the later entries would shift against their
// numbers.
TEST_F(OrderInfo, ListsOneEntryPerSection)
{
    AppendOrderRecord(order("20100503000001"));
    tagUSERINFO second = order("20100504000001");
    second[U::AlbumType] = Gbk("精装画册");
    second[U::SubmitDate] = "2010-05-04 09:00:00";
    AppendOrderRecord(second);
    // A section without a submit date.
    QFile file(OrderInfoPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("\r\n[ORDERINFORMATION]\r\n    ORDERID=20100505000001\r\n[$ENDSECTION]\r\n");
    file.close();

    std::vector<std::string> numbers, dates, types;
    ListOrderRecords(numbers, dates, types);
    EXPECT_EQ(numbers, (std::vector<std::string>{"20100503000001", "20100504000001", "20100505000001"}));
    EXPECT_EQ(dates, (std::vector<std::string>{"2010-05-03 14:05:06", "2010-05-04 09:00:00", ""}));
    EXPECT_EQ(types, (std::vector<std::string>{Gbk("经典相册"), Gbk("精装画册"), ""}));
}

TEST_F(OrderInfo, SetsAFieldPresentOrMissing)
{
    AppendOrderRecord(order("20100503000001"));
    AppendOrderRecord(order("20100503000002"));
    // The key is passed with its four leading blanks, just as it stands in the file.
    SetOrderRecordField("20100503000002", "    ORDERSTATUS", Gbk("已上传"), OrderInfoPath());
    EXPECT_EQ(ReadOrderRecord("20100503000002")[U::OrderStatus], Gbk("已上传"));
    EXPECT_EQ(ReadOrderRecord("20100503000001")[U::OrderStatus], Gbk("预约单"));

    SetOrderRecordField("20100503000001", "    MEMO", "paid", OrderInfoPath());
    const QByteArray text = content();
    // The expected text runs from the status line of the first section to the number of the
    // second. It shows that a missing key is added right before the end mark of its own section
    // and that the next section still follows.
    const QByteArray added = "    ORDERSTATUS=" + QByteArray::fromStdString(Gbk("预约单")) +
                             "\r\n    MEMO=paid\r\n[$ENDSECTION]\r\n\r\n[ORDERINFORMATION]\r\n    ORDERID=20100503000002";
    EXPECT_TRUE(text.contains(added)) << text.toStdString();
    EXPECT_EQ(text.count("MEMO="), 1);

    // A list that does not exist stays so.
    QFile::remove(OrderInfoPath());
    // Setting a field edits an existing list and does not create one.
    SetOrderRecordField("20100503000001", "    ORDERSTATUS", "x", OrderInfoPath());
    EXPECT_FALSE(QFile::exists(OrderInfoPath()));
    EXPECT_TRUE(messages.Messages().isEmpty());
}

} // namespace
