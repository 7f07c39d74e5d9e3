<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>addtaskView</name>
    <message>
        <source>addtaskView.title</source>
        <translation>Запись на свободное время</translation>
    </message>
    <message>
        <source>addtaskView.homeButton.label</source>
        <translation>Расписание</translation>
    </message>
    <message>
        <source>addtaskView.slot.caption</source>
        <translation>Свободное время</translation>
    </message>
    <message>
        <source>addtaskView.choice.caption</source>
        <translation>Кого записываем?</translation>
    </message>
    <message>
        <source>addtaskView.regularPatientCreateTaskButton.label</source>
        <translation>Пациент с картой</translation>
    </message>
    <message>
        <source>addtaskView.regularPatientCreateTaskButton.hint</source>
        <translation>Найти в картотеке по фамилии</translation>
    </message>
    <message>
        <source>addtaskView.primaryPatientCreateTaskButton.label</source>
        <translation>Новый пациент</translation>
    </message>
    <message>
        <source>addtaskView.primaryPatientCreateTaskButton.hint</source>
        <translation>Первый визит: имя и телефон</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.title</source>
        <translation>Новый пациент</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.homeButton.label</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.lname.caption</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.fname.caption</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.sname.caption</source>
        <translation>Отчество</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.phone.caption</source>
        <translation>Телефон</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.nextButton.label</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.lnameValidator.error</source>
        <translation>Укажите фамилию</translation>
    </message>
    <message>
        <source>addPrimaryPatientView.fnameValidator.error</source>
        <translation>Укажите имя</translation>
    </message>
    <message>
        <source>createRegularTaskView.title</source>
        <translation>Запись пациента</translation>
    </message>
    <message>
        <source>createRegularTaskView.patient.caption</source>
        <translation>Пациент</translation>
    </message>
    <message>
        <source>createRegularTaskView.patientsComboBox.prompt</source>
        <translation>Начните вводить фамилию</translation>
    </message>
    <message>
        <source>createRegularTaskView.createtaskButton.label.add</source>
        <translation>Записать</translation>
    </message>
    <message>
        <source>createRegularTaskView.createtaskButton.label.retry</source>
        <translation>Попробовать ещё раз</translation>
    </message>
    <message>
        <source>createPrimaryTaskView.title</source>
        <translation>Запись нового пациента</translation>
    </message>
    <message>
        <source>createPrimaryTaskView.patient.caption</source>
        <translation>Новый пациент</translation>
    </message>
    <message>
        <source>bookingForm.homeButton.label</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>bookingForm.room.caption</source>
        <translation>Кабинет</translation>
    </message>
    <message>
        <source>bookingForm.room.prompt</source>
        <translation>Выберите кабинет</translation>
    </message>
    <message>
        <source>bookingForm.time.caption</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>bookingForm.start.caption</source>
        <translation>Начало</translation>
    </message>
    <message>
        <source>bookingForm.end.caption</source>
        <translation>Конец</translation>
    </message>
    <message>
        <source>bookingForm.comment.caption</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>bookingForm.workdescription.caption</source>
        <translation>Описание работы</translation>
    </message>
    <message>
        <source>bookingForm.notice.noWorkplace</source>
        <translation>В выбранном кабинете нет рабочего места. Выберите другой кабинет.</translation>
    </message>
    <message>
        <source>bookingForm.notice.noPreparedTask</source>
        <translation>Данные нового пациента больше не сохранены. Вернитесь назад и введите их снова.</translation>
    </message>
    <message>
        <source>bookingForm.createtaskButton.label.toSchedule</source>
        <translation>К расписанию</translation>
    </message>
    <message>
        <source>bookingForm.createtaskButton.label.check</source>
        <translation>Проверить расписание</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.booked</source>
        <translation>Ответ потерялся, но приём есть в расписании: он записан.</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.notBooked</source>
        <translation>Ответ потерялся, а приёма в расписании нет: записать можно ещё раз.</translation>
    </message>
    <message>
        <source>bookingForm.inDoubt.unknown</source>
        <translation>Ответ потерялся, и расписание не удалось проверить. Проверьте его, прежде чем записывать ещё раз.</translation>
    </message>
    <message>
        <source>bookingForm.workplace.caption</source>
        <translation>Рабочее место</translation>
    </message>
    <message>
        <source>bookingForm.quickLength.caption</source>
        <translation>Длительность</translation>
    </message>
    <message>
        <source>bookingForm.quickLength.unit</source>
        <translation>мин</translation>
    </message>
    <message>
        <source>bookingForm.room.missing</source>
        <translation>Выберите кабинет для приёма</translation>
    </message>
    <message>
        <source>createRegularTaskView.search.tooShort</source>
        <translation>Введите не меньше трёх букв</translation>
    </message>
    <message>
        <source>createRegularTaskView.search.nothingFound</source>
        <translation>Ничего не найдено</translation>
    </message>
    <message>
        <source>createRegularTaskView.patient.missing</source>
        <translation>Выберите пациента из списка найденных</translation>
    </message>
    <message>
        <source>createRegularTaskView.newPatientOffer.label</source>
        <translation>Записать как нового пациента:</translation>
    </message>
</context>
</TS>
