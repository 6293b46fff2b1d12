-- The card table of an attendance (PDKS) database as the PDKS link reads it: the demo and the
-- tests use this schema; a site's attendance system has its own, with at least these columns.
CREATE TABLE IF NOT EXISTS `personel_kartlari` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `kartno` varchar(16) default NULL,
  `sicilno` varchar(16) default NULL,
  `adi` varchar(20) default NULL,
  `soyadi` varchar(20) default NULL,
  `unvani` varchar(30) default NULL,
  `sirket_kod` varchar(4) default NULL,
  `departman_kod` varchar(4) default NULL,
  `bolum_kod` varchar(4) default NULL,
  `giristarihi` date default NULL,
  `cikistarihi` date default NULL,
  `personelresmi` mediumblob,
  PRIMARY KEY (`id`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_turkish_ci;
