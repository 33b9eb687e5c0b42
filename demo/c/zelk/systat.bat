@ECHO OFF
REM Machine overview: stations, consoles, processes, queues
MDOS --show
PAUSE
