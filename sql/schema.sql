-- Tables of the meal-control database. Run against an empty database created with
--   CREATE DATABASE name CHARACTER SET utf8mb4 COLLATE utf8mb4_turkish_ci
-- The tables that the schema upgrade adds (hareket_tampon, users, the silinen_ archive twins) are
-- created here too, with the same columns the upgrade gives them; the table `version` is left to
-- the first connection of the management program, which then runs every upgrade step (each finds
-- its work done) and stores the current version.
--
-- Column order matters: the archive twins copy whole rows with "select *".

CREATE TABLE IF NOT EXISTS `personel_kartlari` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `kartno` varchar(16) NOT NULL default '',
  `adi` varchar(20) default NULL,
  `soyadi` varchar(20) default NULL,
  `sirket_kod` tinyint(4) unsigned default NULL,
  `departman_kod` tinyint(4) unsigned default NULL,
  `bolum_kod` tinyint(4) unsigned default NULL,
  `unvani` varchar(30) default NULL,
  `ucret1` float(12,5) default NULL,
  `ucret2` float(12,5) default NULL,
  `ucret3` float(12,5) default NULL,
  `ucret4` float(12,5) default NULL,
  `ucret5` float(12,5) default NULL,
  `durumkodu` tinyint(4) unsigned default '0',
  `giristarihi` date NOT NULL default '2000-01-01',
  `cikistarihi` date default NULL,
  `kalankontor` int(11) NOT NULL default '0',
  `toplamkontor` int(11) NOT NULL default '0',
  `personelresmi` blob,
  `yemek_tip` tinyint(4) NOT NULL default '0',
  `kapiyetki` tinyint(4) default '1',
  `AzamiHak` int(11) default '0',
  PRIMARY KEY (`id`),
  UNIQUE KEY `kartno` (`kartno`),
  UNIQUE KEY `personelno` (`kartno`),
  KEY `adsoyad` (`adi`, `soyadi`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `personel_giriscikis` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `personel_id` int(11) unsigned NOT NULL default '0',
  `tarih` date NOT NULL default '0000-00-00',
  `giris_saat` time default NULL,
  `ellegiris` tinyint(1) default '0',
  `giris_izin` tinyint(1) default '0',
  `ogun_id` tinyint(4) default NULL,
  `cihaz` tinyint(4) default NULL,
  `mesaj` tinyint(4) default '0',
  `ucret` float(12,5) default '0.00000',
  `SensorDurum` tinyint(4) default '1',
  PRIMARY KEY (`id`),
  -- a holder's passes of one day: daily limit, meal-right consumption, personnel window
  KEY `personel_tarih` (`personel_id`, `tarih`, `giris_izin`),
  -- reports by date range
  KEY `tarih` (`tarih`, `giris_saat`),
  -- the price check before every report: one entry per person, meal period and price
  KEY `fiyat_denetimi` (`personel_id`, `ogun_id`, `ucret`, `tarih`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `hareketler` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `kartno` varchar(15) default NULL,
  `isim` varchar(30) default NULL,
  `tarih` date NOT NULL default '0000-00-00',
  `saat` time default NULL,
  `cihaz` smallint(6) default NULL,
  `gecisdurum` smallint(6) default NULL,
  `durummesaj` smallint(6) default NULL,
  `ogun_id` int(11) default NULL,
  PRIMARY KEY (`id`),
  KEY `tarih_saat` (`tarih`, `saat`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `yemek_ogun` (
  `id` int(11) NOT NULL auto_increment,
  `ogun_adi` varchar(30) default NULL,
  `basla` time default NULL,
  `bitis` time default NULL,
  `ucret` tinyint(4) default '1',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `yemek_haklari` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `personel_id` int(11) default NULL,
  `tarihinden` date NOT NULL default '0000-00-00',
  `tarihine` date NOT NULL default '0000-00-00',
  `ogun_adi` int(11) default '0',
  `miktar` int(11) unsigned default '0',
  PRIMARY KEY (`id`),
  KEY `personel_ogun` (`personel_id`, `ogun_adi`, `tarihinden`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `yemek_kontur` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `personel_id` int(11) default NULL,
  `tarih` date NOT NULL default '0000-00-00',
  `miktar` int(11) unsigned default '0',
  PRIMARY KEY (`id`),
  KEY `personel_id` (`personel_id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `kapiyetkileri` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `personel_id` int(11) unsigned NOT NULL default '0',
  `cihazno` int(11) NOT NULL default '1',
  `yetki` tinyint(4) default '0',
  PRIMARY KEY (`id`),
  KEY `personel_cihaz` (`personel_id`, `cihazno`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `cihazlar` (
  `id` int(11) NOT NULL auto_increment,
  `cihazadi` varchar(30) default NULL,
  `cihazno` int(11) default NULL,
  `aktif` tinyint(4) default '1',
  `baglantitipi` smallint(6) default '1',
  `makineno` smallint(6) default '1',
  `portno` smallint(6) default '1',
  `baudrate` smallint(6) default '1',
  `ipadres` varchar(50) default NULL,
  `ipport` int(11) default '4370',
  `durum` smallint(6) default '0',
  `cihazadres` int(11) default '0',
  `denemesayisi` smallint(6) default '0',
  PRIMARY KEY (`id`),
  KEY `cihazno` (`cihazno`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `kodlar_sirket` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `aciklama` varchar(30) NOT NULL default '',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `kodlar_departman` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `aciklama` varchar(30) NOT NULL default '',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `kodlar_bolum` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `aciklama` varchar(30) NOT NULL default '',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `hareket_tampon` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `kartno` char(16) default NULL,
  `tarih` date NOT NULL default '0000-00-00',
  `saat` time default NULL,
  `cihaz` tinyint(4) default NULL,
  `hata` tinyint(4) default '0',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `users` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `kullanici` varchar(20) default NULL,
  `sifre` varchar(255) default NULL,
  `yetki` tinyint(4) unsigned default '0',
  `programyetkisi` tinyint(4) unsigned default '1',
  `jetonozeti` char(64) default NULL,
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `silinen_personel_kartlari` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `kartno` varchar(16) NOT NULL default '',
  `adi` varchar(20) default NULL,
  `soyadi` varchar(20) default NULL,
  `sirket_kod` tinyint(4) unsigned default NULL,
  `departman_kod` tinyint(4) unsigned default NULL,
  `bolum_kod` tinyint(4) unsigned default NULL,
  `unvani` varchar(30) default NULL,
  `ucret1` float(12,5) default NULL,
  `ucret2` float(12,5) default NULL,
  `ucret3` float(12,5) default NULL,
  `ucret4` float(12,5) default NULL,
  `ucret5` float(12,5) default NULL,
  `durumkodu` tinyint(4) unsigned default '0',
  `giristarihi` date NOT NULL default '2000-01-01',
  `cikistarihi` date default NULL,
  `kalankontor` int(11) NOT NULL default '0',
  `toplamkontor` int(11) NOT NULL default '0',
  `personelresmi` blob,
  `yemek_tip` tinyint(4) NOT NULL default '0',
  `kapiyetki` tinyint(4) default '1',
  `AzamiHak` int(11) default '0',
  PRIMARY KEY (`id`),
  UNIQUE KEY `kartno` (`kartno`),
  UNIQUE KEY `personelno` (`kartno`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `silinen_personel_giriscikis` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `personel_id` int(11) unsigned NOT NULL default '0',
  `tarih` date NOT NULL default '0000-00-00',
  `giris_saat` time default NULL,
  `ellegiris` tinyint(1) default '0',
  `giris_izin` tinyint(1) default '0',
  `ogun_id` tinyint(4) default NULL,
  `cihaz` tinyint(4) default NULL,
  `mesaj` tinyint(4) default '0',
  `ucret` float(12,5) default '0.00000',
  `SensorDurum` tinyint(4) default '1',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `silinen_yemek_haklari` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `personel_id` int(11) default NULL,
  `tarihinden` date NOT NULL default '0000-00-00',
  `tarihine` date NOT NULL default '0000-00-00',
  `ogun_adi` int(11) default '0',
  `miktar` int(11) unsigned default '0',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `silinen_yemek_kontur` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `personel_id` int(11) default NULL,
  `tarih` date NOT NULL default '0000-00-00',
  `miktar` int(11) unsigned default '0',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `silinen_kapiyetkileri` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `personel_id` int(11) unsigned NOT NULL default '0',
  `cihazno` int(11) NOT NULL default '1',
  `yetki` tinyint(4) default '0',
  PRIMARY KEY (`id`)
) ENGINE=MyISAM;

CREATE TABLE IF NOT EXISTS `degisiklikler` (
  `id` int(11) unsigned NOT NULL auto_increment,
  `zaman` datetime NOT NULL,
  `kullanici` varchar(50) default NULL,
  `program` varchar(20) default NULL,
  `tablo` varchar(64) NOT NULL,
  `kayit_id` int(11) unsigned default NULL,
  `kartno` varchar(16) default NULL,
  `islem` varchar(10) NOT NULL,
  `degerler` mediumtext,
  PRIMARY KEY (`id`),
  KEY `zaman` (`zaman`),
  KEY `kartno` (`kartno`)
) ENGINE=MyISAM;
