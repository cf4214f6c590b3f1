#include "platform/freed_memory.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstdint>

namespace FreedMemory {

void returnNow() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void returnSoon(std::chrono::milliseconds delay) {
  auto *app = QCoreApplication::instance();
  if (!app)
    return;
  // One timer for the whole program, parented to it so it goes at exit.
  static QPointer<QTimer> timer;
  if (!timer) {
    timer = new QTimer(app);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, app, &returnNow);
  }
  if (!timer->isActive())
    timer->start(delay);
}

void releaseLoaderTables() {
#if defined(__linux__)
  // The first object the loader reports is the program itself.
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *) -> int {
        const ElfW(Dyn) *dynamic = nullptr;
        for (int i = 0; i < info->dlpi_phnum; ++i)
          if (info->dlpi_phdr[i].p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        if (!dynamic)
          return 1;
        std::uintptr_t table = 0;
        std::size_t size = 0;
        for (const ElfW(Dyn) *entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
          if (entry->d_tag == DT_RELA)
            table = entry->d_un.d_ptr;
          else if (entry->d_tag == DT_RELASZ)
            size = entry->d_un.d_val;
        }
        if (table == 0 || size == 0)
          return 1;
        // The loader may already have turned the entry into an address.
        if (table < info->dlpi_addr)
          table += info->dlpi_addr;
        // Only pages the table fills alone: its neighbours (the symbols, the table of
        // lazily bound calls) are still used.
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const std::uintptr_t from = (table + page - 1) & ~(page - 1);
        const std::uintptr_t to = (table + size) & ~(page - 1);
        if (to > from)
          madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
        return 1;
      },
      nullptr);
#endif
}

} // namespace FreedMemory
