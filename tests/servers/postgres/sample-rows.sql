-- Sample rows of the service stand-in: enough to try every online operation
-- of the program, and the cases the tests rely on.

INSERT INTO "SYSTEMINFO" VALUES
  (1, '1.6.0', '2012/06/08', '0', '127.0.0.1', 'velmora', 'ftp-sample', '127.0.0.1', 'velmora2', 'ftp-sample2',
   'http://127.0.0.1/templates/index.html'),
  (11, '7', '2012/06/08', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);

INSERT INTO "USERINFO" ("UserID", "Password", "FullName", "UserEmail", "Address", "HomePhone", "OfficePhone",
                        "Mobile", "Province", "City", "Profession", "Zipcode", "Status", "ActiveCode", "UserType") VALUES
  ('zhang@example.com', 'Secret7', '张明', 'zhang@example.com', '北京市海淀区中关村大街1号', '010-62000001',
   '010-62000002', '13800000001', '北京', '北京', '教师', '100080', '已激活', '483920', '0'),
  ('li@example.com', 'pass', '李华', 'li@example.com', '上海市', NULL, NULL, NULL, '上海', '上海', NULL, NULL,
   '未激活', 'abc', '1');

INSERT INTO "AGENTINFO" VALUES
  ('agent01', 'K9x2', '王芳', '110101198001010000', '北京影像社', '010-60000000', '13900000000', '工商银行',
   '6222000000000000', '2010/05/03', '2010/05/04', NULL, '正常');

INSERT INTO "PROFESSION" VALUES ('教师'), ('学生'), (NULL), ('摄影师');
INSERT INTO "PROVINCE" VALUES ('北京'), ('上海'), ('广东');
INSERT INTO "PROVCITY" VALUES ('广东', '广州'), ('广东', '深圳'), ('广东', NULL), ('北京', '北京');

INSERT INTO "DISCOUNTRATE" VALUES
  ('经典相册', 1, 1.0, 20, 100.0, 3.0),
  ('经典相册', 5, 0.95, 20, 100.0, 3.0),
  ('经典相册', 10, 0.9, 20, 100.0, 3.0),
  ('精装画册', 1, 1.0, 24, 168.0, 5.5),
  ('无价画册', 1, NULL, NULL, NULL, NULL);

INSERT INTO "RESOURCEMAN" VALUES
  ('clipart', '节日剪贴画', 'festival.pak', 'clipart\festival', '2010/05/03', '1', 'resource/clipart', '节日主题',
   '1', '204800', '0', '1'),
  ('mask', '圆形蒙版', 'round.pak', 'mask\round', '2011/01/20', '1', 'resource/mask', NULL, '2,11', '1024', '1', '2'),
  ('border', '高级边框', 'gold.pak', 'border\gold', '2011/02/01', '1', 'resource/border', NULL, '1', '2048', '0', '5'),
  ('backgrd', '旧版背景', 'old.pak', 'backgrd\old', '2009/01/01', '1', 'resource/backgrd', NULL, '2', '512', '0', '1');

INSERT INTO "TEMPLATE" VALUES
  ('经典相册', '春天', 'http://127.0.0.1/t/spring.vlm', 'http://127.0.0.1/t/spring.jpg', 'spring', '春天的模板', 0, 1),
  ('经典相册', '婚礼', 'http://127.0.0.1/t/wedding.vlm', 'http://127.0.0.1/t/wedding.jpg', 'wedding', NULL, 1, 3),
  ('精装画册', '童年', 'http://127.0.0.1/t/child.vlm', NULL, NULL, NULL, NULL, NULL);
