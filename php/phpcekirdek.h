#pragma once

// The engine's side that talks to the PHP library itself. The library is built without thread
// safety (NTS): `baslat`, `calistir` and `bitir` must all run on one and the same thread, the
// engine's own. Only `durdur` and `birak` may be called from another thread.

#include <string>
#include <utility>
#include <vector>

namespace phpcekirdek
{

using Degiskenler = std::vector<std::pair<std::string, std::string>>;

// Starts the interpreter with `klasor` as its extension folder and the folder of its php.ini.
bool baslat(const std::string &klasor, std::string &hata);

// Runs `dosya` as a request of its own: sets `degiskenler` as global strings (in order), runs the
// file and returns the same variables' values as text, in the same order. Everything the script
// and the interpreter wrote goes into `cikti`. A run stopped by `durdur` ends with PHP's own
// fatal error text; saying why is the caller's part. False when the request could not start.
bool calistir(const std::string &dosya, const Degiskenler &degiskenler, std::string &cikti,
              std::vector<std::string> &degerler);

// Ends the interpreter.
void bitir();

// From any thread: the running script is stopped at its next step (a loop turn or a call;
// a blocking system call must also be woken with a signal to the engine's thread). The request
// stays in force until `birak`, so shutdown functions are stopped as well.
void durdur(const char *neden);
void birak();

} // namespace phpcekirdek
