#include "phpcekirdek.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

// The PHP headers last (they redefine snprintf and friends), php.h first among them.
#include <main/php.h>

#include <Zend/zend_exceptions.h>
#include <Zend/zend_execute.h>
#include <Zend/zend_signal.h>
#include <Zend/zend_stream.h>
#include <main/SAPI.h>
#include <main/php_main.h>
#include <sapi/embed/php_embed.h>

namespace phpcekirdek
{
namespace
{

// A script that prints without end would otherwise fill the program's memory before its time
// limit comes; beyond this much the output is dropped and a note says so.
constexpr size_t enCokCikti = 16 * 1024 * 1024;
// Room left on the engine's stack when a call is refused as too deep: enough for the error's own
// work and for the C library functions a PHP function may still call.
constexpr size_t yiginPayi = 4 * 1024 * 1024;

sapi_module_struct modul;
std::string ayarKlasoru;
pthread_t motorThread;
char *yiginAlti = nullptr;
char *yiginUstu = nullptr;

std::string *cikti = nullptr;
size_t atilan = 0;

std::atomic<bool> durdurulsun{false};
char durmaNedeni[256];

void (*oncekiKesme)(zend_execute_data *) = nullptr;
void (*oncekiExecuteEx)(zend_execute_data *) = nullptr;
void (*oncekiExecuteInternal)(zend_execute_data *, zval *) = nullptr;

size_t yaz(const char *metin, size_t uzunluk)
{
    if (!cikti) {
        // Outside a run (start-up messages): the program's own error stream.
        fwrite(metin, 1, uzunluk, stderr);
        return uzunluk;
    }
    const size_t yer = cikti->size() < enCokCikti ? enCokCikti - cikti->size() : 0;
    cikti->append(metin, std::min(yer, uzunluk));
    atilan += uzunluk - std::min(yer, uzunluk);
    return uzunluk;
}

void bosalt(void *) {}

int bitirRequest()
{
    return SUCCESS;
}

void gunluk(const char *mesaj, int)
{
    fprintf(stderr, "PHP: %s\n", mesaj);
}

void varsayilan(HashTable *ayarlar, const char *ad, const std::string &deger)
{
    zval z;
    ZVAL_NEW_STR(&z, zend_string_init(deger.data(), deger.size(), 1));
    zend_hash_str_update(ayarlar, ad, strlen(ad), &z);
}

// Our defaults, weaker than the engine's own php.ini: errors and warnings go into the output the
// user sees, not to a log; the memory a script may take is bounded.
void varsayilanlar(HashTable *ayarlar)
{
    varsayilan(ayarlar, "extension_dir", ayarKlasoru);
    varsayilan(ayarlar, "display_errors", "1");
    varsayilan(ayarlar, "html_errors", "0");
    varsayilan(ayarlar, "log_errors", "0");
    varsayilan(ayarlar, "error_reporting", std::to_string(E_ALL));
    varsayilan(ayarlar, "memory_limit", "128M");
    varsayilan(ayarlar, "output_buffering", "0");
    varsayilan(ayarlar, "implicit_flush", "1");
    varsayilan(ayarlar, "register_argc_argv", "0");
}

// Stronger than any php.ini: the engine keeps its runs' time itself. PHP's own limit counts the
// processor time of the whole program with a process-wide timer, and its "hard timeout" ends the
// whole process; neither may touch the program.
const char zorunluAyarlar[] = "max_execution_time=0\nmax_input_time=-1\nhard_timeout=0\n";

// Stops a script that `durdur` asked to stop, at the next place the VM checks for interruptions.
void kesme(zend_execute_data *ed)
{
    if (durdurulsun.load(std::memory_order_acquire)) zend_error_noreturn(E_ERROR, "%s", durmaNedeni);
    if (oncekiKesme) oncekiKesme(ed);
}

// Every call that goes deeper on the C stack passes here (a script calling itself through a
// callback, a magic method or a destructor). PHP 8.2 has no limit of its own for this and would
// overrun the stack; a fatal error leaves the program standing.
void yiginiDenetle()
{
    char *burasi = static_cast<char *>(__builtin_frame_address(0));
    // Fibers run on stacks of their own; those are not ours to measure.
    if (burasi > yiginAlti && burasi < yiginUstu && static_cast<size_t>(burasi - yiginAlti) < yiginPayi)
        zend_error_noreturn(E_ERROR,
                            "Maximum function nesting level reached: the call stack is full. Infinite "
                            "recursion?");
}

void executeEx(zend_execute_data *ed)
{
    yiginiDenetle();
    oncekiExecuteEx(ed);
}

void executeInternal(zend_execute_data *ed, zval *donus)
{
    yiginiDenetle();
    if (oncekiExecuteInternal)
        oncekiExecuteInternal(ed, donus);
    else
        execute_internal(ed, donus);
}

// Wakes a system call the script waits in (sleep, usleep, a read); the handler itself does nothing.
// Installed without SA_RESTART, so the call returns early and the VM reaches its next check.
void uyan(int) {}
int uyandirmaSinyali()
{
    return SIGRTMIN + 3;
}

std::string metin(zval *z)
{
    if (Z_TYPE_P(z) == IS_INDIRECT) z = Z_INDIRECT_P(z);
    ZVAL_DEREF(z);
    switch (Z_TYPE_P(z)) {
    case IS_UNDEF:
    case IS_NULL:
        return {};
    case IS_STRING:
        return std::string(Z_STRVAL_P(z), Z_STRLEN_P(z));
    default:
        break;
    }
    std::string sonuc;
    // PHP's own conversion (numbers as PHP prints them, true as "1"); an object that cannot be
    // turned into text reads as empty.
    zend_string *s = zval_try_get_string(z);
    if (s) {
        sonuc.assign(ZSTR_VAL(s), ZSTR_LEN(s));
        zend_string_release(s);
    }
    if (EG(exception)) zend_clear_exception();
    return sonuc;
}

// A global's value after the run; an object whose conversion fails fatally reads as empty.
std::string oku(const std::string &ad)
{
    std::string deger;
    zend_try
    {
        if (zval *z = zend_hash_str_find(&EG(symbol_table), ad.data(), ad.size())) deger = metin(z);
    }
    zend_end_try();
    return deger;
}

} // namespace

bool baslat(const std::string &klasor, std::string &hata)
{
    ayarKlasoru = klasor;
    motorThread = pthread_self();
    pthread_attr_t oz;
    if (pthread_getattr_np(pthread_self(), &oz) == 0) {
        void *alt = nullptr;
        size_t boy = 0;
        pthread_attr_getstack(&oz, &alt, &boy);
        pthread_attr_destroy(&oz);
        yiginAlti = static_cast<char *>(alt);
        yiginUstu = yiginAlti + boy;
    }

    // A script writing to a closed socket or pipe gets an error instead of ending the program
    // (the embed library's own start-up does the same).
    struct sigaction sa = {};
    if (sigaction(SIGPIPE, nullptr, &sa) == 0 && sa.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    sa = {};
    sa.sa_handler = uyan;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(uyandirmaSinyali(), &sa, nullptr);

    zend_signal_startup();
    // PHP would otherwise take over the program's SIGTERM, SIGINT, SIGHUP and SIGUSR handlers for
    // every request; the program keeps its own.
    SIGG(reset) = 0;

    modul = php_embed_module;
    sapi_startup(&modul);
    modul.ub_write = yaz;
    modul.flush = bosalt;
    modul.deactivate = bitirRequest;
    modul.log_message = gunluk;
    modul.ini_defaults = varsayilanlar;
    modul.php_ini_path_override = strdup(klasor.c_str());
    modul.php_ini_ignore_cwd = 1;
    modul.ini_entries = strdup(zorunluAyarlar);
    if (php_module_startup(&modul, nullptr) == FAILURE) {
        hata = "PHP motoru başlatılamadı.";
        sapi_shutdown();
        return false;
    }
    SG(options) |= SAPI_OPTION_NO_CHDIR;

    oncekiKesme = zend_interrupt_function;
    zend_interrupt_function = kesme;
    oncekiExecuteEx = zend_execute_ex;
    zend_execute_ex = executeEx;
    oncekiExecuteInternal = zend_execute_internal;
    zend_execute_internal = executeInternal;
    return true;
}

bool calistir(const std::string &dosya, const Degiskenler &degiskenler, std::string &hedef,
              std::vector<std::string> &degerler)
{
    degerler.assign(degiskenler.size(), {});
    cikti = &hedef;
    atilan = 0;
    SG(request_info).path_translated = const_cast<char *>(dosya.c_str());
    if (php_request_startup() == FAILURE) {
        cikti = nullptr;
        return false;
    }
    SG(headers_sent) = 1;
    SG(request_info).no_headers = 1;

    zend_try
    {
        for (const auto &[ad, deger] : degiskenler) {
            zval z;
            ZVAL_STRINGL(&z, deger.data(), deger.size());
            zend_hash_str_update(&EG(symbol_table), ad.data(), ad.size(), &z);
        }
        zend_file_handle dosyaTutamaci;
        zend_stream_init_filename(&dosyaTutamaci, dosya.c_str());
        php_execute_script(&dosyaTutamaci);
        zend_destroy_file_handle(&dosyaTutamaci);
    }
    zend_end_try();

    // After a fatal error the script's top-level variables still live in its frame; the symbol
    // table points at them until the request ends.
    for (size_t i = 0; i < degiskenler.size(); ++i)
        degerler[i] = oku(degiskenler[i].first);

    php_request_shutdown(nullptr);
    SG(request_info).path_translated = nullptr;
    cikti = nullptr;
    if (atilan > 0)
        hedef += "\n[Çıktının " + std::to_string(enCokCikti / (1024 * 1024)) + " MB'tan sonrası (" +
                 std::to_string(atilan) + " bayt) atıldı.]\n";
    return true;
}

void bitir()
{
    zend_interrupt_function = oncekiKesme;
    zend_execute_ex = oncekiExecuteEx;
    zend_execute_internal = oncekiExecuteInternal;
    php_module_shutdown();
    sapi_shutdown();
    free(modul.ini_entries);
    modul.ini_entries = nullptr;
    free(modul.php_ini_path_override);
    modul.php_ini_path_override = nullptr;
    signal(uyandirmaSinyali(), SIG_IGN);
    // The OpenSSL state of this thread (the engine's openssl extension gives it an error queue) is
    // otherwise released by a thread-exit handler that runs after the thread has been waited for,
    // so the program may end with it still held. The library is PHP's, found where it is loaded.
    using ThreadStop = void (*)();
    if (auto stop = reinterpret_cast<ThreadStop>(dlsym(RTLD_DEFAULT, "OPENSSL_thread_stop"))) stop();
}

void durdur(const char *neden)
{
    if (!durdurulsun.load(std::memory_order_relaxed)) {
        snprintf(durmaNedeni, sizeof durmaNedeni, "%s", neden);
        durdurulsun.store(true, std::memory_order_release);
    }
    zend_atomic_bool_store(&EG(vm_interrupt), true);
    pthread_kill(motorThread, uyandirmaSinyali());
}

void birak()
{
    durdurulsun.store(false, std::memory_order_release);
}

} // namespace phpcekirdek
