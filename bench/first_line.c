/* SPDX-FileCopyrightText: 2026 the greet authors */
/* SPDX-License-Identifier: MIT */
/* Times spawn to first line readable on a pipe for each program named, over
 * rounds that take the programs in turn, and prints each one's median in ms.
 * With -w, each program is run by the wrapper named, as in "wine greet.exe". */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double now_ms(void)
{
	struct timespec t;
	clock_gettime(CLOCK_MONOTONIC, &t);
	return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static char *wrapper; /* a command that runs each program, such as wine */

static double first_line(char *path)
{
	int p[2];
	char buf[12], *argv[] = {wrapper ? wrapper : path, path, NULL};
	posix_spawn_file_actions_t fa;
	pid_t pid;
	size_t got = 0;
	ssize_t r;

	if (pipe2(p, O_CLOEXEC) != 0)
		exit(1);
	posix_spawn_file_actions_init(&fa);
	posix_spawn_file_actions_adddup2(&fa, p[1], 1);
	double start = now_ms();
	if (posix_spawn(&pid, argv[0], &fa, NULL, wrapper ? argv : argv + 1, environ) != 0)
		exit(1);
	close(p[1]);
	while (got < sizeof buf && (r = read(p[0], buf + got, sizeof buf - got)) > 0)
		got += (size_t)r;
	double end = now_ms();
	kill(pid, SIGKILL);
	waitpid(pid, NULL, 0);
	close(p[0]);
	posix_spawn_file_actions_destroy(&fa);
	return got == sizeof buf ? end - start : -1;
}

static int by_value(const void *a, const void *b)
{
	double x = *(const double *)a, y = *(const double *)b;
	return (x > y) - (x < y);
}

int main(int argc, char **argv)
{
	int first = 2;
	if (argc > 3 && strcmp(argv[2], "-w") == 0) {
		wrapper = argv[3];
		first = 4;
	}
	if (argc <= first) {
		fprintf(stderr, "usage: first_line ROUNDS [-w WRAPPER] PROGRAM...\n");
		return 2;
	}
	int rounds = atoi(argv[1]), n = argc - first;
	char **programs = argv + first;
	double *t = calloc((size_t)rounds * n, sizeof *t);
	/* a program that never writes must not hang the benchmark; Wine takes a while */
	alarm(60 + (wrapper ? rounds * n : 0));
	for (int r = 0; r < rounds; r++)
		for (int i = 0; i < n; i++) {
			int k = (i + r) % n; /* a different program goes first each round */
			t[k * rounds + r] = first_line(programs[k]);
		}
	for (int k = 0; k < n; k++) {
		qsort(t + k * rounds, rounds, sizeof *t, by_value);
		printf("%s %.3f\n", programs[k], t[k * rounds + rounds / 2]);
	}
	return 0;
}
