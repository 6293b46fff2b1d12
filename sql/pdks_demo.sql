-- A small attendance (PDKS) database for the demo: two staff the dining hall knows already
-- (cards 00001 and 00002) and newcomers it does not, to be copied with "Personelleri Eşitle".
INSERT INTO personel_kartlari (kartno, sicilno, adi, soyadi, unvani, sirket_kod, departman_kod, bolum_kod, giristarihi, cikistarihi) VALUES
  ('00001','S-0001','Meryem','Bulut','Yazılım Geliştirici','2','2','2','2024-09-18',NULL),
  ('00002','S-0002','Mehmet','Şahin','Muhasebeci','3','3','3','2021-10-22',NULL),
  ('00301','S-0301','Elif','Kaya','Operatör','1','1','1','2025-01-06',NULL),
  ('00302','S-0302','Burak','Demir','Teknisyen','1','6','5','2024-11-18',NULL),
  ('00303','S-0303','Zeynep','Arslan','Uzman','2','2','6','2023-03-01','2025-12-31'),
  ('00304','S-0304','Hasan','Çelik','Şoför','','6','4','2025-02-10',NULL),
  ('00305','S-0305','Ayşe','Yıldız','Stajyer','3','5','6',NULL,NULL),
  ('','S-0306','Can','Öztürk','Danışman','1','4','6','2025-03-03',NULL);
