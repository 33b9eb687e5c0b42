@ECHO OFF
REM Machine overview: consoles, processes, queues
MDOS --show
