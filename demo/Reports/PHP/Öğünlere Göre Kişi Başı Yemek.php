<?php
// Öğünlere göre kişi başı yemek: seçilen kişilerin tarih aralığında her öğünde kaç yemek aldığı ve
// tutarı, öğünlere göre gruplanmış. Yalnızca rapor penceresinin verdiği değişkenleri kullanır:
// $gelen (seçilen kişilerin listesi), $baslangic, $bitis (yyyy-aa-gg) ve $ogunfiltre (seçilen
// öğünler ya da boş).

// İlk satır "//" ile başlarsa çıktı paneli açılmaz: bundan sonra yazılan her şey kullanıcıya
// gösterilir.
echo "// Öğünlere göre kişi başı yemek\n";

function uyar($metin)
{
    echo '<p>' . htmlspecialchars($metin) . "</p>\n";
}

// Değerler sorguya metin olarak girer; beklenen biçimde değillerse rapor boş kalır.
$kosullar = ['g.giris_izin = 1'];
if (preg_match('/^\d{4}-\d{2}-\d{2}$/', $baslangic) && preg_match('/^\d{4}-\d{2}-\d{2}$/', $bitis)) {
    $kosullar[] = "g.tarih between '$baslangic' and '$bitis'";
} else {
    uyar("Tarih aralığı anlaşılamadı: $baslangic - $bitis");
    $kosullar[] = '1 = 0';
}
if (preg_match('/^\(\s*"\d*"(\s*,\s*"\d+")*\s*\)$/', $gelen)) {
    $kosullar[] = "g.personel_id in $gelen";
} else {
    uyar("Kişi listesi anlaşılamadı: $gelen");
    $kosullar[] = '1 = 0';
}
if ($ogunfiltre !== '') {
    if (preg_match('/^"\d+"(\s*,\s*"\d+")*$/', $ogunfiltre)) {
        $kosullar[] = "g.ogun_id in ($ogunfiltre)";
    } else {
        uyar("Öğün seçimi anlaşılamadı: $ogunfiltre");
        $kosullar[] = '1 = 0';
    }
}

$phpdeger_1 = "select coalesce(y.ogun_adi, 'Öğün dışı') as ogun_adi, p.kartno, p.adi, p.soyadi,"
    . " count(g.id) as adet, sum(g.ucret) as tutar"
    . " from personel_giriscikis as g join personel_kartlari as p on p.id = g.personel_id"
    . " left join yemek_ogun as y on y.id = g.ogun_id"
    . ' where ' . implode(' and ', $kosullar)
    . ' group by g.ogun_id, p.id order by g.ogun_id, p.kartno';

// Sütunlar: alan;başlık;grup düzeyi;kullanılmıyor;özet biçimi;özet türü;kalıcılık
$sutunlar = [
    'ogun_adi;Öğün;0',
    'kartno;Kart No;;;# Kişi;skcount',
    'adi;Adı',
    'soyadi;Soyadı',
    'adet;Yemek;;;# Adet;sksum',
    'tutar;Tutar;;;,0.00;sksum',
];
$phpdeger_0 = count($sutunlar);
foreach ($sutunlar as $i => $tanim) {
    ${'phpdeger_' . (11 + $i)} = $tanim;
}
