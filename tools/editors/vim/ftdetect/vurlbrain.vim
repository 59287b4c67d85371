" Vurl brains: *.brn, the files of type text/x-vnd.Dwex-vurlbrain.
autocmd BufRead,BufNewFile *.brn setfiletype vurlbrain
