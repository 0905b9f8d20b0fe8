#pragma once

#include "online/tagUSERINFO.h"

#include <QString>

#include <string>
#include <vector>

// "orderinfo.txt": the orders submitted from this computer, one section each
// (GBK, CR LF), in the user's data folder:
//
//   (empty line)
//   [ORDERINFORMATION]
//       ORDERID=<number>
//       NAME=, EMAIL= (the account id), ADDRESS=, ALBUMTYPE=, ALBUMNUM=,
//       PAGENUM=, PAYMODE=, SUMMITDATE=, ORDERSTATUS=
//   [$ENDSECTION]
//
// A section belongs to the order whose exact "ORDERID=" line it has; a line's
// key is its text before the first "=", its value the rest. Values lose CR
// and LF, so no value can break the list apart.

QString OrderInfoPath();
// Appends the record's section; "磁盘已满，文件写入失败" when the disk is full.
void AppendOrderRecord(const tagUSERINFO& record);
// The fields of the order's section (a later section wins); found flag 1
// when the list could be read, 0 without a list.
tagUSERINFO ReadOrderRecord(const std::string& orderNumber);
// One entry per section in file order.
void ListOrderRecords(std::vector<std::string>& orderNumbers, std::vector<std::string>& submitDates,
                      std::vector<std::string>& albumTypes);
// Sets one line of the order's section: key is given with its indent
// ("    ORDERSTATUS"); a key the section lacks is added before its end.
void SetOrderRecordField(const std::string& orderNumber, const std::string& key, const std::string& value,
                         const QString& path);
