-- The online service's tables as the program uses them. Identifiers are
-- quoted (upper case and Chinese names kept); fixed-width CHAR columns come
-- back padded with blanks, as a SQL Server service pads them.

CREATE TABLE "SUMMARY" (
    "汇总日期" VARCHAR(10) PRIMARY KEY,
    "登陆小计" INTEGER NOT NULL DEFAULT 0,
    "制作小计" INTEGER NOT NULL DEFAULT 0,
    "备注" VARCHAR(100)
);

CREATE TABLE "SYSTEMINFO" (
    "ID" INTEGER PRIMARY KEY,
    "VersionID" CHAR(20),
    "PressDate" CHAR(20),
    "NeedDownload" VARCHAR(10),
    "FTPAddress" CHAR(60),
    "FTPUser" CHAR(30),
    "FTPPassword" VARCHAR(60),
    "服务器二" CHAR(60),
    "用户二" CHAR(30),
    "口令二" VARCHAR(60),
    "HttpTemplate" VARCHAR(200)
);

CREATE TABLE "USERINFO" (
    "UserID" VARCHAR(60) PRIMARY KEY,
    "Password" CHAR(20),
    "FullName" VARCHAR(40),
    "UserEmail" VARCHAR(60),
    "Address" VARCHAR(200),
    "HomePhone" VARCHAR(30),
    "OfficePhone" VARCHAR(30),
    "Mobile" VARCHAR(30),
    "Province" VARCHAR(30),
    "City" VARCHAR(30),
    "Profession" VARCHAR(30),
    "Zipcode" CHAR(10),
    "Status" VARCHAR(10),
    "ActiveCode" VARCHAR(12),
    "UserType" VARCHAR(10) DEFAULT '0'
);

CREATE TABLE "AGENTINFO" (
    "UserID" VARCHAR(60) PRIMARY KEY,
    "验证码" CHAR(12),
    "真实姓名" VARCHAR(40),
    "身份证号码" VARCHAR(20),
    "工作单位" VARCHAR(100),
    "固定电话" VARCHAR(30),
    "手机" VARCHAR(30),
    "银行卡" VARCHAR(40),
    "卡号" VARCHAR(30),
    "注册日期" CHAR(12),
    "确认日期" CHAR(12),
    "停止日期" CHAR(12),
    "业务状态" VARCHAR(20)
);

CREATE TABLE "PROFESSION" ("Profession" CHAR(20));
CREATE TABLE "PROVINCE" ("Province" CHAR(20));
CREATE TABLE "PROVCITY" ("Province" VARCHAR(20), "City" CHAR(20));

CREATE TABLE "DISCOUNTRATE" (
    "AlbumType" VARCHAR(60) NOT NULL,
    "AlbumNum" INTEGER NOT NULL,
    "DisCountRate" REAL,
    "BasePageNum" INTEGER,
    "BasePrice" REAL,
    "PricePerPage" REAL,
    PRIMARY KEY ("AlbumType", "AlbumNum")
);

-- "OrderDate" holds each row's creation time: the day's order numbers are
-- counted from the rows created since midnight.
CREATE TABLE "ORDERINFO" (
    "OrderID" VARCHAR(30) PRIMARY KEY,
    "OrderDate" TIMESTAMP(0) NOT NULL DEFAULT LOCALTIMESTAMP(0),
    "UserID" VARCHAR(60),
    "AlbumType" VARCHAR(60),
    "PageNum" VARCHAR(10),
    "OrderStatus" CHAR(20),
    "UserEmail" VARCHAR(60),
    "FullName" VARCHAR(40),
    "Address" VARCHAR(200),
    "OfficePhone" VARCHAR(30),
    "HomePhone" VARCHAR(30),
    "Mobile" VARCHAR(30),
    "Zipcode" VARCHAR(10),
    "AlbumNum" VARCHAR(10),
    "SinglePrice" REAL,
    "TotalPrice" REAL,
    "DiscountRate" REAL,
    "Paymode" VARCHAR(30),
    "代理人" VARCHAR(60),
    "Receipt" VARCHAR(2),
    "ImagefileName" VARCHAR(60),
    "FileLength" VARCHAR(12)
);

CREATE TABLE "RESOURCEMAN" (
    "资源类别" VARCHAR(20) NOT NULL,
    "资源名称" VARCHAR(60),
    "文件名" CHAR(60),
    "本地目录" VARCHAR(100) NOT NULL,
    "更新日期" CHAR(12),
    "目录属性" VARCHAR(20),
    "存放目录" VARCHAR(100),
    "资源说明" VARCHAR(200),
    "适用版本" VARCHAR(20),
    "文件长度" VARCHAR(12),
    "FTP地址" VARCHAR(2),
    "资源级别" VARCHAR(4)
);

CREATE TABLE "TEMPLATE" (
    "AlbumName" VARCHAR(60),
    "TemplateName" CHAR(60),
    "TemplateHttp" VARCHAR(200),
    "ImageFileHttp" VARCHAR(200),
    "FlashImageDir" VARCHAR(200),
    "TemplateNote" VARCHAR(200),
    "DownloadMode" INTEGER,
    "TemplateType" INTEGER
);
