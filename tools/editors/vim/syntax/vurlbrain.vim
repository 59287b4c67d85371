" Vim syntax file
" Language: Vurl brain (*.brn, text/x-vnd.Dwex-vurlbrain)
" A marker is read wherever its three characters stand, so it is coloured wherever it stands,
" inside a remark or a value too; text before the first marker of a line is never read.

if exists("b:current_syntax")
  finish
endif

syntax case match

" A marker inside a value: still a marker.
syntax match vurlInnerMarker /n>>\|v>>\|s>>\|p>>\|p?>\|e>>\|e?>\|r>>\|<<</ contained

syntax match vurlRemark /^\%(\%(n>>\|v>>\|s>>\|p>>\|p?>\|e>>\|e?>\|r>>\|<<<\)\@!.\)\+/
syntax region vurlName matchgroup=vurlMarker start=/n>>/ end=/$/ oneline contains=vurlInnerMarker
syntax region vurlVersion matchgroup=vurlMarker start=/v>>/ end=/$/ oneline contains=vurlInnerMarker
syntax region vurlStimulus matchgroup=vurlMarker start=/s>>\|p>>\|p?>/ end=/$/ oneline contains=vurlInnerMarker
syntax region vurlResponse matchgroup=vurlMarker start=/r>>/ end=/$/ oneline
      \ contains=vurlLeadingDirective,vurlWord,vurlInnerMarker
" "<q>", "<b>" and "<sys>" act only at the very start of a response: after the one byte of
" separator (an ASCII character; a longer one leaves its other bytes in the response) and
" the blanks that trimming takes, Unicode spaces among them.
syntax match vurlLeadingDirective
      \ /\%(r>>[\x01-\x7f][\x01-\x20\u0085\u00a0\u1680\u2000-\u200a\u2028\u2029\u202f\u205f\u3000]*\)\@<=\%(<q>\|<b>\|<sys>\)/
      \ contained
syntax match vurlWord /@@\d\=/ contained
syntax match vurlMarker /e>>\|e?>\|<<</

highlight default link vurlRemark Comment
highlight default link vurlMarker Keyword
highlight default link vurlInnerMarker Keyword
highlight default link vurlName Type
highlight default link vurlVersion Number
highlight default link vurlStimulus String
highlight default link vurlLeadingDirective PreProc
highlight default link vurlWord PreProc

let b:current_syntax = "vurlbrain"
