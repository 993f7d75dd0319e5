# fish completion for ramifex-cli
set -l commands dump save check shuffle replace import import-twee export map
set -l formats html html-pages txt rtf dot epub play twee pdf

complete -c ramifex-cli -f
complete -c ramifex-cli -n "not __fish_seen_subcommand_from $commands" -a "$commands"
complete -c ramifex-cli -n "__fish_seen_subcommand_from export; and not __fish_seen_subcommand_from $formats" -a "$formats"

# Every command
complete -c ramifex-cli -s h -l help -d 'show the help and stop'
complete -c ramifex-cli -l version -d "show the program's version and stop"
complete -c ramifex-cli -s v -l verbose -d 'say what was written and how'
complete -c ramifex-cli -s q -l quiet -d 'print no warnings, only errors'
complete -c ramifex-cli -n "__fish_seen_subcommand_from $commands" -F
complete -c ramifex-cli -n "__fish_seen_subcommand_from dump save check shuffle replace import import-twee export map" -l symbols -x -d 'the link symbols in use'
complete -c ramifex-cli -n "__fish_seen_subcommand_from dump save export map" -l keep-going -d 'go on after unreadable links'
complete -c ramifex-cli -n "__fish_seen_subcommand_from save shuffle replace import import-twee export map" -s o -l output -r -d 'the file to write (- for standard output)'
complete -c ramifex-cli -n "__fish_seen_subcommand_from save shuffle replace import import-twee" -l no-backup -d 'replace OUT without a backup'
complete -c ramifex-cli -n "__fish_seen_subcommand_from check" -l json -d 'one JSON object'
complete -c ramifex-cli -n "__fish_seen_subcommand_from check" -l strict -d 'fail on warnings too'
complete -c ramifex-cli -n "__fish_seen_subcommand_from check" -l spelling -d 'also unknown words'
complete -c ramifex-cli -n "__fish_seen_subcommand_from check" -l path-to -x -d 'the shortest path the game lets pass to paragraph N'
complete -c ramifex-cli -n "__fish_seen_subcommand_from check export" -l language -x -d "the book's language"
complete -c ramifex-cli -n "__fish_seen_subcommand_from shuffle" -l seed -x -d 'the same renumbering every run'
complete -c ramifex-cli -n "__fish_seen_subcommand_from shuffle" -l fix -x -d 'paragraphs kept in place'
complete -c ramifex-cli -n "__fish_seen_subcommand_from replace" -l find -x -d 'the text to find'
complete -c ramifex-cli -n "__fish_seen_subcommand_from replace" -l with -x -d 'the text that takes its place'
complete -c ramifex-cli -n "__fish_seen_subcommand_from replace" -l ignore-case -d 'letter case ignored'
complete -c ramifex-cli -n "__fish_seen_subcommand_from replace" -l words -d 'whole words only'
complete -c ramifex-cli -n "__fish_seen_subcommand_from replace" -l regex -d 'a regular expression'
complete -c ramifex-cli -n "__fish_seen_subcommand_from replace export" -l titles -d 'titles too'
complete -c ramifex-cli -n "__fish_seen_subcommand_from replace" -l links -d 'inside links too'
complete -c ramifex-cli -n "__fish_seen_subcommand_from replace" -l dry-run -d 'list the changes, write nothing'
complete -c ramifex-cli -n "__fish_seen_subcommand_from import" -l phrases -r -d 'the link phrases'
complete -c ramifex-cli -n "__fish_seen_subcommand_from import" -l window -x -d 'characters searched after a phrase'
complete -c ramifex-cli -n "__fish_seen_subcommand_from import" -l join-lines -d 'join the lines of a paragraph'
complete -c ramifex-cli -n "__fish_seen_subcommand_from map" -l engine -x -a 'auto dot sfdp' -d 'the layout engine'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l no-br -d 'keep line breaks'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l escape-markup -d 'markup as text'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l titles -d 'RTF: the titles'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l keep-formatting -d "RTF: each paragraph's formatting"
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l block -d 'dot: the block diagram only'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l size -x -d "dot: the graph's size"
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l render -d 'dot: the JPEG picture'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l identifier -x -d "the book's identity"
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l cover -r -d 'epub: the cover picture'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l page-size -x -a 'A5 A4 A6 B5 B6 Letter Legal Executive' -d 'pdf: the page size'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l margin -x -d 'pdf: the margin in mm'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l game-marks -x -a 'hide notes' -d 'game marks hidden or as notes'
complete -c ramifex-cli -n "__fish_seen_subcommand_from export" -l locked-choices -x -a 'disable hide' -d 'play: locked choices disabled or hidden'
