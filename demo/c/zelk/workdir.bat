@ECHO OFF
REM Show the files of a work directory you choose
REM BEGINPARAMS
REM -CD
REM ENDPARAMS
CD
DIR /W
PAUSE
