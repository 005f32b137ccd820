// cutseq.exe as Windows users meet it: named pipes, the console, names that Windows refuses,
// files that another program holds, replaced files, long paths and the program's resources.
