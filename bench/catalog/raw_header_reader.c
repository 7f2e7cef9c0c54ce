/* The baseline of the file scan: walks the tree below each argument, opens
 * every regular file, reads its first 4096 bytes (a logger's header and,
 * mostly, all its extended entries) and closes it. No locks, no records.
 * Prints the number of files and bytes read. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static unsigned long files;
static unsigned long long bytes;

static void walk(const char *folder)
{
    DIR *dir = opendir(folder);
    if (!dir)
        return;
    char path[4096];
    char header[4096];
    struct dirent *entry;
    while ((entry = readdir(dir))) {
        if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2])))
            continue;
        if (snprintf(path, sizeof path, "%s/%s", folder, entry->d_name) >= (int)sizeof path)
            continue;
        if (entry->d_type == DT_DIR) {
            walk(path);
        } else if (entry->d_type == DT_REG) {
            const int fd = open(path, O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t n = read(fd, header, sizeof header);
            if (n > 0)
                bytes += (unsigned long long)n;
            ++files;
            close(fd);
        }
    }
    closedir(dir);
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        walk(argv[i]);
    printf("%lu files, %llu bytes\n", files, bytes);
    return 0;
}
